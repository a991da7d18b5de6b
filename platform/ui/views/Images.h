#pragma once

#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;

namespace ui {

// Our own drawn images, looked up by the names the screens use ("Menu_home", "nav_back_black"...)
// under :/images/ as PNG or SVG. A missing image is an empty (null) pixmap, never an error. The size of
// the result in points is QPixmap::deviceIndependentSize().
QPixmap imageNamed(const QString &name);

// Starts drawing the named images on a worker, at the screen's scale, for a screen about to be
// built: imageNamed() then takes them from there instead of drawing them on the main thread.
void prepareImages(const QStringList &names);

// A pixmap filled with one colour, `size` points at the screen's scale (1 x 1 by default).
QPixmap imageWithColor(const QColor &color, const QSizeF &size = QSizeF(1, 1), qreal scale = 1.0);

qreal screenScale(); // device pixels per point

// Draws `image` over `target` as a nine-patch: the corners given by `caps` (points of the picture)
// keep their size, the edges stretch along one axis and the middle along both. Caps that do not fit
// the target shrink in proportion.
void drawStretchableImage(QPainter &p, const QRectF &target, const QPixmap &image, const QMargins &caps);

} // namespace ui
