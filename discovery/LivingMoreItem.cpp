/*
 * Registers the link's two text fields as a record on top of ZVModel.
 */
#include "discovery/LivingMoreItem.h"

ZV_RECORD_CLASS(LivingMoreItem, &ZVModel::staticRecordClass(),
                zvField(&LivingMoreItem::m_style, "style").mapped(),
                zvField(&LivingMoreItem::m_url, "url").mapped())
