/*
 * Registers the hot-column list's fields on ZVModel's record class, its entries under "data".
 */
#include "discovery/AdHotcolonm.h"

ZV_RECORD_CLASS(AdHotcolonm, &ZVModel::staticRecordClass(),
                zvField(&AdHotcolonm::m_banner, "banner").mapped("data").json("data"),
                zvField(&AdHotcolonm::m_style, "style").mapped(),
                zvField(&AdHotcolonm::m_name, "name").mapped())
