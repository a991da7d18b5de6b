/*
 * Describes the anchor's fields to the record layer, decides whether a user counts as an anchor
 * and when two anchors are equal, and builds an anchor from a feed record.
 */
#include "app/session/AnchorItem.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVConvert.h"

// The mapper reads the anchor's id from "acc_id".
ZV_RECORD_CLASS(AnchorItem, &UserItem::staticRecordClass(), zvField(&AnchorItem::m_id, "id").json("acc_id"),
                zvField(&AnchorItem::m_followed, "followed"), zvField(&AnchorItem::m_caution, "caution"),
                zvField(&AnchorItem::m_game_name, "game_name"), zvField(&AnchorItem::m_room_id, "room_id"),
                zvField(&AnchorItem::m_master_id, "master_id"),
                zvField(&AnchorItem::m_room_status, "room_status"),
                zvField(&AnchorItem::m_vdo_status, "vdo_status"),
                zvField(&AnchorItem::m_room_detail, "room_detail"),
                zvField(&AnchorItem::m_playlist, "playlist"))

bool AnchorItem::isAnchor() const {
    // A room id of "0" does not make an anchor.
    return !m_room_id.isNull() && ZVConvert::leadingInteger(m_room_id) > 0;
}

bool AnchorItem::isEqual(const ZVRecord *other) const {
    // This check must come before the static_cast below, which verifies nothing at run time.
    if (!other || !other->recordClass().isKindOf(recordClass()))
        return false;
    const QString &theirs = static_cast<const AnchorItem *>(other)->id();
    // A null id equals nothing, so a record without an id is not even equal to itself.
    return !m_id.isNull() && !theirs.isNull() && m_id == theirs;
}

// The feed record's anchor lives here, beside the record it makes: the feed record belongs to
// the network layer, which knows nothing of the session's records.
std::shared_ptr<AnchorItem> IdsFeedItem::anchor() const {
    auto a = std::make_shared<AnchorItem>();
    a->setFollowed(!m_followed.isNull() && ZVConvert::leadingBool(m_followed));
    const qint64 followers = m_follow_number.isNull() ? 0 : ZVConvert::leadingInteger(m_follow_number);
    // Negative counts become 0 before the cast; -1 would otherwise turn into 18446744073709551615.
    a->setFollow_number(followers < 0 ? 0 : quint64(followers));
    a->setNick_name(m_nick_name);
    a->setId(m_acc_id);
    a->setDetail(m_master_detail);
    a->setAvatar(m_avatar);
    a->setRoom_id(m_roomt_id);
    a->setVdo_status(m_vdo_status);
    a->setGame_name(m_game_name);
    // Fields not set above, such as master_id and playlist, stay as a new record has them.
    return a;
}
