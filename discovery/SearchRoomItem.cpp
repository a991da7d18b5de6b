/*
 * Registers the room's members on top of ZVModel's record class for the JSON mapper. The keys are
 * the registered names themselves; of these, snapshot, last_broad, online and vdo_status feed the
 * record that SearchSingleResultItem::feedItem builds.
 */
#include "discovery/SearchRoomItem.h"

ZV_RECORD_CLASS(SearchRoomItem, &ZVModel::staticRecordClass(),
                zvField(&SearchRoomItem::m_master_id, "master_id").mapped(),
                zvField(&SearchRoomItem::m_chatroom_id, "chatroom_id").mapped(),
                zvField(&SearchRoomItem::m_last_broad, "last_broad").mapped(),
                zvField(&SearchRoomItem::m_online, "online").mapped(),
                zvField(&SearchRoomItem::m_status, "status").mapped(),
                zvField(&SearchRoomItem::m_vdoid, "vdoid").mapped(),
                zvField(&SearchRoomItem::m_notice, "notice").mapped(),
                zvField(&SearchRoomItem::m_x_online, "x_online").mapped(),
                zvField(&SearchRoomItem::m_vdo_status, "vdo_status").mapped(),
                zvField(&SearchRoomItem::m_snapshot, "snapshot").mapped())
