#pragma once

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"

#include <memory>

// A game: the game cells of the columns screen and the game list, and the game detail with its
// live rooms. The same JSON gives different records through the two builders: the model base's
// mapping reads the download address from "ios_url" and never reads "live_count"; the
// JSON-to-model mapper reads both under their own names. No primary key: a game equals only itself.
class GameItem : public ZVModel, public ZVJumpItemProtocol {
    ZV_RECORD(GameItem)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(QString, container_id, setContainer_id)
    ZV_FIELD(QString, down_size, setDown_size)
    ZV_FIELD(QString, down_url, setDown_url)
    ZV_FIELD(QString, game_name, setGame_name)
    ZV_FIELD(QString, game_info, setGame_info)
    ZV_FIELD(QString, img, setImg)
    ZV_FIELD(qint64, live_count, setLive_count)
    ZV_FIELD(QList<std::shared_ptr<IdsFeedItem>>, data, setData)
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
public:
    // A game record for any jump record: a game is returned as it is; anything else becomes a
    // new game built by the mapper from its JSON form, so the fields of the same names carry over.
    static std::shared_ptr<GameItem> gameItemFrom(const std::shared_ptr<ZVJumpItemProtocol> &item);

    JumpRecordKind jumpRecordKind() const override { return JumpRecordKind::Game; }
    QString jumpTitle() const override { return title(); }
    QJsonObject jumpRecordJson() const override;
};
