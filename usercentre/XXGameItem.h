#pragma once

#include "app/net/ZVRecord.h"
#include "app/router/ZVJumpItemProtocol.h"

// One game of an anchor's play list. Built by the JSON-to-model mapper (keys equal to the names).
class XXGameItem : public ZVRecord, public ZVJumpItemProtocol {
    ZV_RECORD(XXGameItem)
    ZV_FIELD(QString, column_id, setColumn_id)
    ZV_FIELD(QString, game_name, setGame_name)
    ZV_FIELD(QString, info, setInfo) // one-line description
    ZV_FIELD(QString, android_url, setAndroid_url)
    ZV_FIELD(QString, ios_url, setIos_url) // the game's download address on this platform
    ZV_FIELD(QString, img, setImg)         // icon address
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
public:
    QJsonObject jumpRecordJson() const override;
};
