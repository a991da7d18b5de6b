/*
 * Registers the hits member as "data", mapped from the JSON key "list".
 */
#include "discovery/SearchItem.h"

ZV_RECORD_CLASS(
    SearchItem, &ZVModel::staticRecordClass(),
    zvField(&SearchItem::m_data, "data").json(QStringLiteral("list")).mapped(QStringLiteral("list")))
