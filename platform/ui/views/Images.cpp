#include "platform/ui/views/Images.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace ui {

qreal screenScale() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

namespace {
QPixmap load(const QString &name) {
    const qreal scale = screenScale();
    for (const char *suffix : {"@2x.png", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
        if (!QFile::exists(path))
            continue;
        QPixmap pm(path);
        if (pm.isNull())
            continue;
        pm.setDevicePixelRatio(QLatin1String(suffix).startsWith(QLatin1Char('@')) ? 2.0 : 1.0);
        return pm;
    }
    const QString svg = QStringLiteral(":/images/") + name + QStringLiteral(".svg");
    if (QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            const QSize points = renderer.defaultSize();
            QPixmap pm(
                QSize(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))));
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            renderer.render(&p);
            p.end();
            pm.setDevicePixelRatio(scale);
            return pm;
        }
    }
    return {};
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
    QPixmap pm = load(name);
    if (!pm.isNull())
        cache.insert(name, pm);
    return pm;
}

QPixmap imageWithColor(const QColor &color, const QSizeF &size, qreal scale) {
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
    const qreal xs[] = {0, l, natural.width() - r, natural.width()};
    const qreal ys[] = {0, t, natural.height() - b, natural.height()};
    const qreal xd[] = {target.left(), target.left() + l * sx, target.right() - r * sx, target.right()};
    const qreal yd[] = {target.top(), target.top() + t * sy, target.bottom() - b * sy, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF dst(QPointF(xd[col], yd[row]), QPointF(xd[col + 1], yd[row + 1]));
            const QRectF src(QPointF(xs[col] * dpr, ys[row] * dpr),
                             QPointF(xs[col + 1] * dpr, ys[row + 1] * dpr));
            if (dst.width() > 0 && dst.height() > 0 && src.width() > 0 && src.height() > 0)
                p.drawPixmap(dst, image, src);
        }
    }
}

} // namespace ui
