/*
 * Ties the JSON keys of a system message to the members that hold them, and turns the message's
 * creation time into display text.
 */
#include "usercentre/SystemMsgItem.h"

#include "app/util/YTExtension.h"

// "title" fills m_title, which recordTitle() returns; title() ignores it.
ZV_RECORD_CLASS(SystemMsgItem, &ZVModel::staticRecordClass(), zvField(&SystemMsgItem::m_id, "id"),
                zvField(&SystemMsgItem::m_title, "title"), zvField(&SystemMsgItem::m_content, "content"),
                zvField(&SystemMsgItem::m_img, "img"), zvField(&SystemMsgItem::m_created_at, "created_at"),
                zvField(&SystemMsgItem::m_created_time, "created_time"),
                zvField(&SystemMsgItem::m_isNew, "isNew"), zvField(&SystemMsgItem::m_jump_type, "jump_type"),
                zvField(&SystemMsgItem::m_jump_id, "jump_id"), zvField(&SystemMsgItem::m_url, "url"))

QString SystemMsgItem::friendlyCreatedTime() const {
    return yt_friendlyTimeString(m_created_time);
}
