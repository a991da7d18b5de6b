#pragma once

#include "app/net/ZVRecord.h"

// The logged-in user's own live room.
class RoomItem : public ZVRecord {
    ZV_RECORD(RoomItem)
    ZV_FIELD(QString, chatroom_id, setChatroom_id)
    ZV_FIELD(QString, id, setId)
    ZV_FIELD(QString, notice, setNotice)
};
