/*
 * Lists the event record's fields with their JSON keys and writes a record out again, as a line of
 * text for a cell or as JSON.
 */
#include "discovery/EventItem.h"

#include "app/net/ZVJSONMapper.h"

ZV_RECORD_CLASS(
    EventItem, &ZVModel::staticRecordClass(), zvField(&EventItem::m_jump_type, "jump_type").mapped(),
    zvField(&EventItem::m_jump_id, "jump_id").mapped(), zvField(&EventItem::m_style, "style").mapped(),
    zvField(&EventItem::m_title, "title").mapped(), zvField(&EventItem::m_start_time, "start_time").mapped(),
    zvField(&EventItem::m_end_time, "end_time").mapped(), zvField(&EventItem::m_img, "img").mapped(),
    zvField(&EventItem::m_event_id, "event_id").mapped(), zvField(&EventItem::m_game_name, "game_name"),
    zvField(&EventItem::m_status, "status").mapped())

QString EventItem::startText() const {
    return m_start_time + QStringLiteral("开始");
}

// Goes through the same field table as reading does, so the keys written match the names
// registered above.
QJsonObject EventItem::jumpRecordJson() const {
    return ZVJSONMapper::toJSONObject(*this);
}
