/*
 * Lists the feed record's fields for the record system, compares two records and words the online
 * count. The field table decides which fields a list reply fills and which an archive keeps. A
 * null text means "not given" in the code below it: it matches nothing in isEqual() and counts as
 * zero online.
 */
#include "app/net/IdsFeedItem.h"

#include "app/net/ZVConvert.h"

// The two marks are independent: tag is archived but not mapped, game_id is mapped but not
// archived. As acc_id is not archived, a record read back from an archive has just its jump and
// column ids to match by.
ZV_RECORD_CLASS(IdsFeedItem, &ZVModel::staticRecordClass(), zvField(&IdsFeedItem::m_img, "img").mapped(),
                zvField(&IdsFeedItem::m_avatar, "avatar").mapped(),
                zvField(&IdsFeedItem::m_jump_type, "jump_type").mapped(),
                zvField(&IdsFeedItem::m_room_name, "room_name").mapped(),
                zvField(&IdsFeedItem::m_room_master, "room_master").mapped(),
                zvField(&IdsFeedItem::m_game_id, "game_id").mapped().notArchived(),
                zvField(&IdsFeedItem::m_title, "title").mapped(),
                zvField(&IdsFeedItem::m_chatroom_id, "chatroom_id").mapped(),
                zvField(&IdsFeedItem::m_online, "online").mapped(),
                zvField(&IdsFeedItem::m_nick_name, "nick_name").mapped(),
                zvField(&IdsFeedItem::m_column_id, "column_id").mapped(),
                zvField(&IdsFeedItem::m_url, "url").mapped(),
                zvField(&IdsFeedItem::m_jump_id, "jump_id").mapped(),
                zvField(&IdsFeedItem::m_game_name, "game_name").mapped(),
                zvField(&IdsFeedItem::m_vdoid, "vdoid").mapped().notArchived(),
                zvField(&IdsFeedItem::m_follow_number, "follow_number").mapped().notArchived(),
                zvField(&IdsFeedItem::m_lastPlayDate, "lastPlayDate"), zvField(&IdsFeedItem::m_tag, "tag"),
                zvField(&IdsFeedItem::m_tag_color, "tag_color"),
                zvField(&IdsFeedItem::m_acc_id, "acc_id").mapped().notArchived(),
                zvField(&IdsFeedItem::m_followed, "followed").mapped().notArchived(),
                zvField(&IdsFeedItem::m_master_detail, "master_detail").notArchived(),
                zvField(&IdsFeedItem::m_roomt_id, "roomt_id").notArchived(),
                zvField(&IdsFeedItem::m_vdo_status, "vdo_status").notArchived())

namespace {
bool sameText(const QString &a, const QString &b) {
    return !a.isNull() && !b.isNull() && a == b;
}
} // namespace

// The ids are alternatives, so records with different jump ids are still equal when their column
// ids match.
bool IdsFeedItem::isEqual(const ZVRecord *other) const {
    if (!other || !other->recordClass().isKindOf(IdsFeedItem::staticRecordClass()))
        return false;
    // The kind check above is what makes this cast valid.
    const auto *o = static_cast<const IdsFeedItem *>(other);
    return sameText(m_jump_id, o->m_jump_id) || sameText(m_column_id, o->m_column_id) ||
           sameText(m_acc_id, o->m_acc_id);
}

QString IdsFeedItem::friendlyOnlineString() const {
    const qint64 count = m_online.isNull() ? 0 : ZVConvert::leadingInteger(m_online);
    // 9999 stays "9999", 10000 becomes "1.0万" and 12345 becomes "1.2万".
    if (count > 9999)
        return QString::asprintf("%.1f万", double(count) / 10000.0);
    return QString::number(count);
}
