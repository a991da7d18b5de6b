/*
 * Finds named pictures among the app's resources, keeps them as pixmaps and draws stretched ones.
 * render() works on QImage so it can run on a worker. prepareImages() starts a batch there and
 * parks its future in the one slot that prepared() holds. imageNamed() looks in its cache first,
 * then in that slot, and otherwise renders on the spot. Cache and slot are plain statics without a
 * lock, so both functions belong on the GUI thread, as QPixmap does.
 */
#include "platform/ui/views/Images.h"

#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace ui {

// Falls back to 1 when no GUI application exists yet, and never goes below 1.
qreal screenScale() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

namespace {
// The picture of a named image at `scale` device pixels per point (QImage, so any thread can draw it).
QImage render(const QString &name, qreal scale) {
    // The double-size PNG wins over the plain one, and a file that does not decode falls through
    // to the next candidate, the SVG last.
    for (const char *suffix : {"@2x.png", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
        if (!QFile::exists(path))
            continue;
        QImage image(path);
        if (image.isNull())
            continue;
        // An 80 x 80 pixel "@2x" file thus measures 40 x 40 points; `scale` plays no part for
        // PNGs.
        image.setDevicePixelRatio(QLatin1String(suffix).startsWith(QLatin1Char('@')) ? 2.0 : 1.0);
        return image;
    }
    const QString svg = QStringLiteral(":/images/") + name + QStringLiteral(".svg");
    if (QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            const QSize points = renderer.defaultSize();
            // Rounded up so no part of a pixel is lost: 25 points at scale 1.5 are 37.5, so 38
            // pixels.
            QImage image(
                QSize(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))),
                QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised memory, so it is cleared before the drawing blends
            // onto it.
            image.fill(Qt::transparent);
            QPainter p(&image);
            renderer.render(&p);
            p.end();
            // Set only after drawing, so the painter above worked in plain pixels and filled the
            // whole image.
            image.setDevicePixelRatio(scale);
            return image;
        }
    }
    return {};
}

// Images drawn ahead by prepareImages(), until imageNamed() first asks for one of them.
struct PreparedImages {
    // Runs parallel to the result list: image i belongs to name i.
    QStringList names;
    QFuture<QList<QImage>> images;
};

PreparedImages &prepared() {
    static PreparedImages images;
    return images;
}
} // namespace

QPixmap imageNamed(const QString &name) {
    // The set of named images is the fixed set shipped in resources/, so the cache is bounded by it.
    static QHash<QString, QPixmap> cache;
    if (name.isEmpty())
        return {};
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    PreparedImages &ahead = prepared();
    if (ahead.images.isValid() && ahead.names.contains(name)) {
        // Blocks until the worker is done if the batch is still being drawn.
        const QList<QImage> images = ahead.images.result();
        // The whole batch moves into the cache at once, since the slot is emptied right after.
        for (qsizetype i = 0; i < images.size(); ++i)
            if (!images.at(i).isNull())
                cache.insert(ahead.names.at(i), QPixmap::fromImage(images.at(i)));
        ahead = {};
        // A null pixmap if this name could not be drawn; failures are not cached, so the next call
        // tries render() again.
        return cache.value(name);
    }
    QPixmap pm = QPixmap::fromImage(render(name, screenScale()));
    if (!pm.isNull())
        cache.insert(name, pm);
    return pm;
}

void prepareImages(const QStringList &names) {
    PreparedImages &ahead = prepared();
    // There is one slot only: the earlier batch is finished first, and whatever nobody asked for
    // is then dropped.
    if (ahead.images.isValid())
        ahead.images.waitForFinished();
    ahead.names = names;
    // The names are copied and the scale is read here, on the calling thread, so the worker shares
    // no state with it.
    ahead.images = QtConcurrent::run([names, scale = screenScale()] {
        QList<QImage> images;
        for (const QString &name : names)
            images << render(name, scale);
        return images;
    });
}

QPixmap imageWithColor(const QColor &color, const QSizeF &size, qreal scale) {
    // At least one pixel each way: 0.4 x 10 points at scale 2 become 1 x 20 pixels.
    QPixmap pm(QSize(std::max(1, int(std::ceil(size.width() * scale))),
                     std::max(1, int(std::ceil(size.height() * scale)))));
    pm.fill(color);
    pm.setDevicePixelRatio(scale);
    return pm;
}

} // namespace ui

namespace ui {

void drawStretchableImage(QPainter &p, const QRectF &target, const QPixmap &image, const QMargins &caps) {
    if (image.isNull() || target.isEmpty())
        return;
    const qreal dpr = image.devicePixelRatio();
    const QSizeF natural = image.deviceIndependentSize();
    // Caps in points, kept inside the picture and shrunk together when the target is too small.
    qreal l = std::clamp<qreal>(caps.left(), 0, natural.width()),
          r = std::clamp<qreal>(caps.right(), 0, natural.width() - l);
    qreal t = std::clamp<qreal>(caps.top(), 0, natural.height()),
          b = std::clamp<qreal>(caps.bottom(), 0, natural.height() - t);
    const qreal sx = l + r > target.width() ? target.width() / (l + r) : 1.0;
    const qreal sy = t + b > target.height() ? target.height() / (t + b) : 1.0;
    // Cut lines in the picture and in the target. A picture 30 wide with caps of 10, drawn 100
    // wide from 0, is cut at 0, 10, 20, 30 and lands on 0, 10, 90, 100.
    const qreal xs[] = {0, l, natural.width() - r, natural.width()};
    const qreal ys[] = {0, t, natural.height() - b, natural.height()};
    const qreal xd[] = {target.left(), target.left() + l * sx, target.right() - r * sx, target.right()};
    const qreal yd[] = {target.top(), target.top() + t * sy, target.bottom() - b * sy, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF dst(QPointF(xd[col], yd[row]), QPointF(xd[col + 1], yd[row + 1]));
            const QRectF src(QPointF(xs[col] * dpr, ys[row] * dpr),
                             QPointF(xs[col + 1] * dpr, ys[row + 1] * dpr));
            // Empty cells are skipped: without caps only the middle one is left, a plain stretch.
            if (dst.width() > 0 && dst.height() > 0 && src.width() > 0 && src.height() > 0)
                p.drawPixmap(dst, image, src);
        }
    }
}

} // namespace ui
