#pragma once

#include "app/net/ZVRecord.h"

// The silence action of a silence notice (item 201), from the line's extra "action". Built
// by the JSON-to-model mapper; `is_silence` comes from the key "active".
class ZVRichMessageSilenceAction : public ZVRecord {
    ZV_RECORD(ZVRichMessageSilenceAction)
    ZV_FIELD(bool, is_silence, setIs_silence)
    ZV_FIELD(qint64, expire_time, setExpire_time)
    ZV_FIELD(qint64, server_time, setServer_time)
    ZV_FIELD(bool, is_permanent, setIs_permanent)
    ZV_FIELD(QString, name, setName)      // the silenced user's nick name
    ZV_FIELD(qint64, user_id, setUser_id) // the silenced user's id
};
