#pragma once

#include <QString>

// A user as the chat knows them: id, display name and picture address. An absent text is a
// null QString.
struct RCUserInfo {
    QString userId;
    QString name;
    QString portraitUri;
};
