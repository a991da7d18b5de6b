/*
 * Registers the banner entry's column, image, text and url as mapped fields on ZVModel's record
 * class.
 */
#include "discovery/AdBannerItem.h"

ZV_RECORD_CLASS(AdBannerItem, &ZVModel::staticRecordClass(),
                zvField(&AdBannerItem::m_column, "column").mapped(),
                zvField(&AdBannerItem::m_image, "image").mapped(),
                zvField(&AdBannerItem::m_text, "text").mapped(),
                zvField(&AdBannerItem::m_url, "url").mapped())
