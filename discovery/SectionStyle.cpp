/*
 * Reads a section's style text as a number and maps that number to a cell size.
 */
#include "discovery/SectionStyle.h"

#include "app/net/ZVConvert.h"

namespace SectionStyle {

qint64 value(const QString &style) {
    return style.isNull() ? 0 : ZVConvert::leadingInteger(style);
}

std::optional<QSizeF> cellSize(qint64 style, double screenWidth) {
    const double w = screenWidth;
    // Two cells share a row. A width of 375 gives 172.5, so SmallRoom measures 172.5 by about 131.
    const double half = (w - 30) / 2;
    switch (style) {
    case BigRoom:
        return QSizeF(w - 20, w * 9 / 16);
    case SmallRoom:
        return QSizeF(half, half * 9 / 16 + 34);
    case LongAd:
        return QSizeF(w - 20, 60);
    case ShortAd:
        return QSizeF(half, 60);
    default:
        return std::nullopt;
    }
}

} // namespace SectionStyle
