/*
 * Registers the section's fields as a record on top of ZVModel and turns its style into the size
 * of one cell.
 */
#include "discovery/IdsCategoryItem.h"

ZV_RECORD_CLASS(IdsCategoryItem, &ZVModel::staticRecordClass(),
                zvField(&IdsCategoryItem::m_name, "name").mapped(),
                zvField(&IdsCategoryItem::m_style, "style").mapped(),
                zvField(&IdsCategoryItem::m_title, "title").mapped(),
                zvField(&IdsCategoryItem::m_tag, "tag").mapped(),
                zvField(&IdsCategoryItem::m_jump_type, "jump_type").mapped(),
                zvField(&IdsCategoryItem::m_jump_id, "jump_id").mapped(),
                zvField(&IdsCategoryItem::m_data, "data").mapped())

QSizeF IdsCategoryItem::itemSizeAccordingStyle(double screenWidth) const {
    const double w = screenWidth;
    // On a 320 point screen a banner is 320 x 180. A missing or non-numeric style counts as 0 and
    // so reaches the default branch.
    switch (styleValue()) {
    case StyleBanner:
        return {w, w * 9 / 16};
    case StyleHotColumns:
        return {w, 94};
    default:
        return SectionStyle::cellSize(styleValue(), w).value_or(QSizeF(0, 0));
    }
}
