/*
 * Registers the room entry's ten text fields as a record on top of ZVModel, each under the name it
 * has in the class. The table repeats the header's field list, so a field added or renamed there
 * has to be followed here.
 */
#include "discovery/LivingBasicItem.h"

ZV_RECORD_CLASS(LivingBasicItem, &ZVModel::staticRecordClass(),
                zvField(&LivingBasicItem::m_column, "column").mapped(),
                zvField(&LivingBasicItem::m_image, "image").mapped(),
                zvField(&LivingBasicItem::m_master, "master").mapped(),
                zvField(&LivingBasicItem::m_online, "online").mapped(),
                zvField(&LivingBasicItem::m_tag, "tag").mapped(),
                zvField(&LivingBasicItem::m_tagcolor, "tagcolor").mapped(),
                zvField(&LivingBasicItem::m_text, "text").mapped(),
                zvField(&LivingBasicItem::m_url, "url").mapped(),
                zvField(&LivingBasicItem::m_status, "status").mapped(),
                zvField(&LivingBasicItem::m_roomid, "roomid").mapped())
