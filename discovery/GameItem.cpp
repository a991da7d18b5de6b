/*
 * Lists a game's fields for the two builders and turns other jump records into games, with JSON as
 * the common form between them.
 */
#include "discovery/GameItem.h"

#include "app/net/ZVJSONMapper.h"

ZV_RECORD_CLASS(GameItem, &ZVModel::staticRecordClass(), zvField(&GameItem::m_title, "title").mapped(),
                zvField(&GameItem::m_container_id, "container_id").mapped(),
                zvField(&GameItem::m_down_size, "down_size").mapped(),
                zvField(&GameItem::m_down_url, "down_url").mapped(QStringLiteral("ios_url")),
                zvField(&GameItem::m_game_name, "game_name").mapped(),
                zvField(&GameItem::m_game_info, "game_info").mapped(),
                zvField(&GameItem::m_img, "img").mapped(), zvField(&GameItem::m_live_count, "live_count"),
                zvField(&GameItem::m_data, "data").mapped(),
                zvField(&GameItem::m_jump_type, "jump_type").mapped(),
                zvField(&GameItem::m_jump_id, "jump_id").mapped())

std::shared_ptr<GameItem> GameItem::gameItemFrom(const std::shared_ptr<ZVJumpItemProtocol> &item) {
    if (!item)
        return nullptr;
    // Shares the caller's object, so a change to the returned game also shows in the original.
    if (auto game = std::dynamic_pointer_cast<GameItem>(item))
        return game;
    // A record is written out by the mapper from its field table; anything else supplies its own
    // JSON.
    const auto *record = dynamic_cast<const ZVRecord *>(item.get());
    const QJsonObject json = record ? ZVJSONMapper::toJSONObject(*record) : item->jumpRecordJson();
    // An event, for example, passes on its title, picture, game name and jump fields, while its
    // start time has no field here and the download address stays unset.
    return ZVJSONMapper::modelWithJSON<GameItem>(json);
}

QJsonObject GameItem::jumpRecordJson() const {
    return ZVJSONMapper::toJSONObject(*this);
}
