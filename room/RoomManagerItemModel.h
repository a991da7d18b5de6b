#pragma once

#include "app/net/ZVRecord.h"

// One manager of a room, from the room-entry reply's "manager_list".
class RoomManagerItemModel : public ZVRecord {
    ZV_RECORD(RoomManagerItemModel)
    ZV_FIELD(qint64, user_id, setUser_id)
};
