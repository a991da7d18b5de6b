/*
 * Registers the fields of both stream records by name; the list of formats is the one field mapped
 * to a different name, "video".
 */
#include "player/VideoInfoItem.h"

ZV_RECORD_CLASS(VideoFormatItem, &ZVModel::staticRecordClass(),
                zvField(&VideoFormatItem::m_format, "format").mapped(),
                zvField(&VideoFormatItem::m_url, "url").mapped())

ZV_RECORD_CLASS(VideoInfoItem, &ZVModel::staticRecordClass(),
                zvField(&VideoInfoItem::m_videos, "videos").mapped(QStringLiteral("video")),
                zvField(&VideoInfoItem::m_expire, "expire").mapped())
