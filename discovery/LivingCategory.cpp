/*
 * Registers the category as a record on top of ZVModel, with the room list filed under "data"
 * instead of its member name.
 */
#include "discovery/LivingCategory.h"

ZV_RECORD_CLASS(LivingCategory, &ZVModel::staticRecordClass(),
                zvField(&LivingCategory::m_livingItems, "livingItems").mapped("data").json("data"),
                zvField(&LivingCategory::m_style, "style").mapped(),
                zvField(&LivingCategory::m_title, "title").mapped(),
                zvField(&LivingCategory::m_more, "more").mapped("more").json("more"))
