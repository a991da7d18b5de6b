#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>

// Helpers on images (pixmaps; sizes in points, the pixmap's device pixel ratio is its scale).
namespace UIImageUtil {

// 1 x 1 point at scale 1, not opaque, filled with the colour: a stretchable button background.
QPixmap imageWithColor(const QColor &color);
// An opaque image of the size at the screen's scale, filled with the colour.
QPixmap imageWithColor(const QColor &color, const QSizeF &size);
// The image drawn into a new image of the size, at scale 1.
QPixmap barrageImageScaleToSize(const QPixmap &image, const QSizeF &size);
// A blurred copy without alpha: JPEG round trip at full quality, then three passes of a k x k box
// filter with extended edges, k = 40 * level truncated and made odd (a level outside 0..1 counts as 0.5).
QPixmap blurImageWithBlur(const QPixmap &image, qreal level);
// The part of the bitmap in the rectangle, in pixels, at scale 1.
QPixmap cropImageWithX(const QPixmap &image, int x, int y, int width, int height);
// The part of the bitmap in the rectangle in points (multiplied by the image's scale), scale kept.
QPixmap crop(const QPixmap &image, const QRectF &rectInPoints);
// A square of side 2 * border + 72 points at scale 1: a circle of the colour with the image drawn over
// it at (border, border) in its own size, clipped to the ellipse.
QPixmap circleImageWithImage(const QPixmap &image, qreal border, const QColor &color);

} // namespace UIImageUtil
