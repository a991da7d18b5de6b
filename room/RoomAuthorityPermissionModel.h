#pragma once

#include "app/net/ZVRecord.h"

// The current user's role in a room: "master", "manager" or anything else for a viewer.
class RoomAuthorityPermissionModel : public ZVRecord {
    ZV_RECORD(RoomAuthorityPermissionModel)
    ZV_FIELD(QString, role, setRole)
    ZV_FIELD(QString, role_title, setRole_title) // not shown
public:
    // "master" or "manager", exactly (letter case counts).
    bool isRootRole() const;
};
