/*
 * Registers the refreshed room's fields as a record on top of ZVModel. Nine text fields keep their
 * own names, while the list of formats is filed under "video", singular, although the member is
 * called videos; a change to either name has to keep that pairing.
 */
#include "discovery/RefreshLivingItem.h"

ZV_RECORD_CLASS(RefreshLivingItem, &ZVModel::staticRecordClass(),
                zvField(&RefreshLivingItem::m_detail, "detail").mapped(),
                zvField(&RefreshLivingItem::m_img, "img").mapped(),
                zvField(&RefreshLivingItem::m_info, "info").mapped(),
                zvField(&RefreshLivingItem::m_master, "master").mapped(),
                zvField(&RefreshLivingItem::m_masterhead, "masterhead").mapped(),
                zvField(&RefreshLivingItem::m_online, "online").mapped(),
                zvField(&RefreshLivingItem::m_roomid, "roomid").mapped(),
                zvField(&RefreshLivingItem::m_text, "text").mapped(),
                zvField(&RefreshLivingItem::m_url, "url").mapped(),
                zvField(&RefreshLivingItem::m_videos, "videos").mapped("video").json("video"))
