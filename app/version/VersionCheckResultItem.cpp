/*
 * Registers the version answer's fields with the record class, pairing each member with its string
 * key; here the keys equal the property names.
 */
#include "app/version/VersionCheckResultItem.h"

ZV_RECORD_CLASS(VersionCheckResultItem, nullptr, zvField(&VersionCheckResultItem::m_desc, "desc"),
                zvField(&VersionCheckResultItem::m_download, "download"),
                zvField(&VersionCheckResultItem::m_last_version, "last_version"),
                zvField(&VersionCheckResultItem::m_message, "message"),
                zvField(&VersionCheckResultItem::m_need_upgrade, "need_upgrade"),
                zvField(&VersionCheckResultItem::m_unsupported, "unsupported"))
