/*
 * Derives fonts from the application's font, rounding sizes to whole pixels and never below 1, as
 * Qt needs a positive pixel size.
 */
#include "platform/ui/views/Fonts.h"

#include <QApplication>
#include <cmath>

namespace ui {

QFont systemFont(qreal size) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setBold(false);
    return f;
}

QFont boldSystemFont(qreal size) {
    QFont f = systemFont(size);
    f.setBold(true);
    return f;
}

} // namespace ui
