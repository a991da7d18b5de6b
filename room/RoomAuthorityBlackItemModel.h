#pragma once

#include "app/net/ZVRecord.h"

// An entry of a room's blacklist or silence list in the room-entry reply; the client reads none
// of its fields.
class RoomAuthorityBlackItemModel : public ZVRecord {
    ZV_RECORD(RoomAuthorityBlackItemModel)
};
