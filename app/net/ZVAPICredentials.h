#pragma once

#include <QString>

#include <functional>

// Who is logged in, as the API client's common headers carry it; an empty text is a header
// left out.
struct ZVAPICredentials {
    QString tokenId; // the "token" and "X-ZORV-TOKEN" headers
    QString userId;  // the "acc_id" header
};
using ZVAPICredentialsProvider = std::function<ZVAPICredentials()>;
