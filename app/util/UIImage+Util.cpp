/*
 * Makes, scales, blurs, crops and rounds pixmaps, each function returning a new one and leaving
 * its input alone. The blur works on three float planes, one per colour channel, which boxPass
 * filters in place. Sizes are in device pixels in some functions and in logical units in others,
 * so the device pixel ratio decides what a size or rectangle means.
 */
#include "app/util/UIImage+Util.h"

#include "platform/ui/views/Images.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace UIImageUtil {

QPixmap imageWithColor(const QColor &color) {
    QPixmap pm(1, 1);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(0, 0, 1, 1), color);
    return pm;
}

QPixmap imageWithColor(const QColor &color, const QSizeF &size) {
    // The colour's own alpha is ignored here, unlike in the one-pixel form above.
    QColor opaque = color;
    opaque.setAlpha(255);
    return ui::imageWithColor(opaque, size, ui::screenScale());
}

QPixmap barrageImageScaleToSize(const QPixmap &image, const QSizeF &size) {
    // Rounded to whole pixels but at least 1, since a pixmap with a zero side is null and cannot
    // be painted on.
    QPixmap pm(
        QSize(std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height())))));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    return pm;
}

namespace {
// One horizontal then one vertical pass of a k-wide box filter over one channel, edges extended.
void boxPass(std::vector<float> &ch, int w, int h, int k) {
    // k must be odd: the window spans 2r + 1 samples, which equals k only then. An even k would
    // sum k + 1 samples, divide by k and brighten the image.
    const int r = k / 2;
    // Each direction reads from one buffer and writes to the other, so no already averaged sample
    // enters a sum of the same pass.
    std::vector<float> tmp(ch.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int d = -r; d <= r; ++d)
                sum += ch[size_t(y) * w + std::clamp(x + d, 0, w - 1)];
            tmp[size_t(y) * w + x] = sum / k;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int d = -r; d <= r; ++d)
                sum += tmp[size_t(std::clamp(y + d, 0, h - 1)) * w + x];
            ch[size_t(y) * w + x] = sum / k;
        }
    }
}
} // namespace

QPixmap blurImageWithBlur(const QPixmap &image, qreal level) {
    if (image.isNull())
        return {};
    if (level < 0 || level > 1)
        level = 0.5;
    // Level 0.5 gives 20, made odd as 21; level 1 gives 41, and level 0 gives 1, which averages
    // nothing.
    int k = int(40 * level);
    if (k % 2 == 0)
        ++k;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // RGB32 has no alpha channel, so the result is opaque.
    image.toImage().convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 100);
    QImage img = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    std::vector<float> channels[3];
    for (auto &c : channels)
        c.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            channels[0][size_t(y) * w + x] = qRed(line[x]);
            channels[1][size_t(y) * w + x] = qGreen(line[x]);
            channels[2][size_t(y) * w + x] = qBlue(line[x]);
        }
    }
    // Three box passes in a row come close to a Gaussian blur.
    for (auto &c : channels)
        for (int pass = 0; pass < 3; ++pass)
            boxPass(c, w, h, k);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] =
                qRgb(int(channels[0][size_t(y) * w + x] + 0.5f), int(channels[1][size_t(y) * w + x] + 0.5f),
                     int(channels[2][size_t(y) * w + x] + 0.5f));
    }
    QPixmap pm = QPixmap::fromImage(out);
    // The ratio is lost on the way through the encoded bytes and is put back so the result keeps
    // its logical size.
    pm.setDevicePixelRatio(image.devicePixelRatio());
    return pm;
}

QPixmap cropImageWithX(const QPixmap &image, int x, int y, int width, int height) {
    QPixmap pm = image.copy(QRect(x, y, width, height));
    // The rectangle is in device pixels, and with ratio 1 the result's logical size equals its
    // pixel size.
    pm.setDevicePixelRatio(1.0);
    return pm;
}

QPixmap crop(const QPixmap &image, const QRectF &rect) {
    const qreal scale = image.devicePixelRatio();
    // From logical units to pixels: at ratio 2, (10, 10, 20, 20) copies (20, 20, 40, 40).
    const QRectF px(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale);
    QPixmap pm = image.copy(px.toRect());
    pm.setDevicePixelRatio(scale);
    return pm;
}

QPixmap circleImageWithImage(const QPixmap &image, qreal border, const QColor &color) {
    const qreal side = 2 * border + 72;
    QPixmap pm(QSize(int(std::ceil(side)), int(std::ceil(side))));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, side, side));
    const QSizeF own = image.deviceIndependentSize();
    const QRectF target(border, border, own.width(), own.height());
    QPainterPath clip;
    clip.addEllipse(target);
    // Set only after the disc is painted, or the ring would be cut away too. The image keeps its
    // own logical size: 72 by 72 with border 4 sits in a disc 80 wide and leaves a ring of 4.
    p.setClipPath(clip);
    p.drawPixmap(target, image, QRectF(image.rect()));
    return pm;
}

} // namespace UIImageUtil
