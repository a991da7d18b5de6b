/*
 * Lists the room record's fields for the record layer, each under its own name.
 */
#include "app/session/RoomItem.h"

ZV_RECORD_CLASS(RoomItem, nullptr, zvField(&RoomItem::m_chatroom_id, "chatroom_id"),
                zvField(&RoomItem::m_id, "id"), zvField(&RoomItem::m_notice, "notice"))
