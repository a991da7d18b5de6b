#include "discovery/IdsCategoryItem.h"

#include "app/net/ZVConvert.h"

ZV_RECORD_CLASS(IdsCategoryItem, &ZVModel::staticRecordClass(),
                zvField(&IdsCategoryItem::m_name, "name").mapped(),
                zvField(&IdsCategoryItem::m_style, "style").mapped(),
                zvField(&IdsCategoryItem::m_title, "title").mapped(),
                zvField(&IdsCategoryItem::m_tag, "tag").mapped(),
                zvField(&IdsCategoryItem::m_jump_type, "jump_type").mapped(),
                zvField(&IdsCategoryItem::m_jump_id, "jump_id").mapped(),
                zvField(&IdsCategoryItem::m_data, "data").mapped())

qint64 IdsCategoryItem::styleValue() const {
    return m_style.isNull() ? 0 : ZVConvert::leadingInteger(m_style);
}

QSizeF IdsCategoryItem::itemSizeAccordingStyle(double screenWidth) const {
    const double w = screenWidth;
    const double wide = w * 0.0625 * 9; // 9/16 of the screen width
    const double half = (w - 30) / 2;
    switch (styleValue()) {
    case StyleBanner:
        return {w, wide};
    case StyleHotColumns:
        return {w, 94};
    case StyleBigRoom:
        return {w - 20, wide};
    case StyleSmallRoom:
        return {half, half * 0.0625 * 9 + 34};
    case StyleLongAd:
        return {w - 20, 60};
    case StyleShortAd:
        return {half, 60};
    default:
        return {0, 0};
    }
}
