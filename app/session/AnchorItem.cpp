#include "app/session/AnchorItem.h"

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
    return !m_room_id.isNull() && ZVConvert::leadingInteger(m_room_id) > 0;
}

bool AnchorItem::isEqual(const ZVRecord *other) const {
    if (!other || !other->recordClass().isKindOf(recordClass()))
        return false;
    const QString &theirs = static_cast<const AnchorItem *>(other)->id();
    return !m_id.isNull() && !theirs.isNull() && m_id == theirs;
}
