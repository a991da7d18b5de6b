/*
 * Ties a game's JSON keys to its members, and hands the game to the router as a JSON object
 * written by the mapper.
 */
#include "usercentre/XXGameItem.h"

#include "app/net/ZVJSONMapper.h"

ZV_RECORD_CLASS(XXGameItem, nullptr, zvField(&XXGameItem::m_column_id, "column_id"),
                zvField(&XXGameItem::m_game_name, "game_name"), zvField(&XXGameItem::m_info, "info"),
                zvField(&XXGameItem::m_android_url, "android_url"),
                zvField(&XXGameItem::m_ios_url, "ios_url"), zvField(&XXGameItem::m_img, "img"),
                zvField(&XXGameItem::m_jump_type, "jump_type"), zvField(&XXGameItem::m_jump_id, "jump_id"))

QJsonObject XXGameItem::jumpRecordJson() const {
    return ZVJSONMapper::toJSONObject(*this);
}
