#pragma once

#include <QPixmap>
#include <QString>

namespace ui {

// Our own drawn images, looked up by the names the screens use ("Menu_home", "nav_back_black"...)
// under :/images/ as PNG or SVG. A missing image is an empty (null) pixmap, never an error. The size of
// the result in points is QPixmap::deviceIndependentSize().
QPixmap imageNamed(const QString &name);

// A pixmap filled with one colour, `size` points at the screen's scale (1 x 1 by default).
QPixmap imageWithColor(const QColor &color, const QSizeF &size = QSizeF(1, 1), qreal scale = 1.0);

qreal screenScale(); // device pixels per point

} // namespace ui
