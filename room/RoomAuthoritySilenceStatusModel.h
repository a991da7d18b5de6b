#pragma once

#include "app/net/ZVRecord.h"

// The current user's silence state in a room; carried, not read by the client.
class RoomAuthoritySilenceStatusModel : public ZVRecord {
    ZV_RECORD(RoomAuthoritySilenceStatusModel)
    ZV_FIELD(qint64, expire_time, setExpire_time)
    ZV_FIELD(qint64, server_time, setServer_time)
    ZV_FIELD(qint64, silenced, setSilenced)
    ZV_FIELD(bool, is_permanent, setIs_permanent)
};
