/*
 * Registers AdBanner's fields on top of ZVModel's record class, with banner mapped to "data".
 */
#include "discovery/AdBanner.h"

ZV_RECORD_CLASS(AdBanner, &ZVModel::staticRecordClass(),
                zvField(&AdBanner::m_banner, "banner").mapped("data").json("data"),
                zvField(&AdBanner::m_style, "style").mapped(), zvField(&AdBanner::m_name, "name").mapped())
