/*
 * Registers the programme's members on top of ZVModel's record class, each under its own name as
 * JSON key; feedItem takes the room title from vdo_name.
 */
#include "discovery/SearchVdoidItem.h"

ZV_RECORD_CLASS(SearchVdoidItem, &ZVModel::staticRecordClass(),
                zvField(&SearchVdoidItem::m_vdo_name, "vdo_name").mapped(),
                zvField(&SearchVdoidItem::m_room_id, "room_id").mapped(),
                zvField(&SearchVdoidItem::m_status, "status").mapped(),
                zvField(&SearchVdoidItem::m_column_id, "column_id").mapped(),
                zvField(&SearchVdoidItem::m_start_time, "start_time").mapped(),
                zvField(&SearchVdoidItem::m_stop_time, "stop_time").mapped())
