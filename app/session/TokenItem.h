#pragma once

#include "app/net/ZVRecord.h"

// The login token; its id goes out as the "token" and "X-ZORV-TOKEN" headers.
class TokenItem : public ZVRecord {
    ZV_RECORD(TokenItem)
    ZV_FIELD(QString, id, setId)
};
