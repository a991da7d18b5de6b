#pragma once

#include "app/net/ZVRecord.h"

// The room's master as the room-entry reply names them.
class RoomAuthorityMasterModel : public ZVRecord {
    ZV_RECORD(RoomAuthorityMasterModel)
    ZV_FIELD(QString, masterID, setMasterID) // JSON "id"
    ZV_FIELD(bool, is_master, setIs_master)
    ZV_FIELD(QString, nick_name, setNick_name)
};
