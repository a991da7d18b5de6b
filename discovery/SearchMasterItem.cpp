/*
 * Registers the anchor's members on top of ZVModel's record class, so that the JSON mapper can
 * fill them from an anchor object. Each JSON key equals the member's name without "m_", because
 * mapped() is given no key of its own; renaming a registered string therefore also changes which
 * key of the reply is read.
 */
#include "discovery/SearchMasterItem.h"

ZV_RECORD_CLASS(SearchMasterItem, &ZVModel::staticRecordClass(),
                zvField(&SearchMasterItem::m_last_login, "last_login").mapped(),
                zvField(&SearchMasterItem::m_mobile, "mobile").mapped(),
                zvField(&SearchMasterItem::m_status, "status").mapped(),
                zvField(&SearchMasterItem::m_nick_name, "nick_name").mapped(),
                zvField(&SearchMasterItem::m_avatar, "avatar").mapped(),
                zvField(&SearchMasterItem::m_source, "source").mapped(),
                zvField(&SearchMasterItem::m_age, "age").mapped(),
                zvField(&SearchMasterItem::m_gender, "gender").mapped(),
                zvField(&SearchMasterItem::m_follow_number, "follow_number").mapped(),
                zvField(&SearchMasterItem::m_detail, "detail").mapped(),
                zvField(&SearchMasterItem::m_is_master, "is_master").mapped(),
                zvField(&SearchMasterItem::m_coin, "coin").mapped(),
                zvField(&SearchMasterItem::m_cash, "cash").mapped(),
                zvField(&SearchMasterItem::m_is_follow, "is_follow").mapped())
