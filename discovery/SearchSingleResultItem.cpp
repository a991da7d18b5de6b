/*
 * Registers a hit's jump fields and its three nested parts, and flattens them into one feed
 * record. A part may be null, so feedItem tests each one before reading it.
 */
#include "discovery/SearchSingleResultItem.h"

ZV_RECORD_CLASS(SearchSingleResultItem, &ZVModel::staticRecordClass(),
                zvField(&SearchSingleResultItem::m_jump_id, "jump_id").mapped(),
                zvField(&SearchSingleResultItem::m_jump_type, "jump_type").mapped(),
                zvField(&SearchSingleResultItem::m_jump, "jump").mapped(),
                zvField(&SearchSingleResultItem::m_room, "room").mapped(),
                zvField(&SearchSingleResultItem::m_master, "master").mapped(),
                zvField(&SearchSingleResultItem::m_vdoid, "vdoid").mapped())

std::shared_ptr<IdsFeedItem> SearchSingleResultItem::feedItem() const {
    // A new record on each call, so a caller may change it without touching the hit.
    auto feed = std::make_shared<IdsFeedItem>();
    if (m_room) {
        feed->setImg(m_room->snapshot());
        feed->setLastPlayDate(double(m_room->last_broad()));
        feed->setOnline(QString::number(m_room->online()));
        if (m_room->vdo_status() == 1) {
            feed->setTag(QStringLiteral("直播"));
            feed->setTag_color(QStringLiteral("E60012"));
        }
    } else {
        // Without a room the count is still the text "0", the same form QString::number gives;
        // picture, date and tag keep their defaults.
        feed->setOnline(QStringLiteral("0"));
    }
    if (m_vdoid)
        feed->setRoom_name(m_vdoid->vdo_name());
    if (m_master)
        feed->setNick_name(m_master->nick_name());
    feed->setJump_id(m_jump_id);
    feed->setJump_type(m_jump_type);
    feed->setUrl(m_jump);
    return feed;
}
