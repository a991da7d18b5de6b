/*
 * Loads named pictures from the application's resources and makes plain coloured pixmaps.
 * imageNamed() answers from a cache and falls back to load(), which tries PNG files before an SVG.
 * Results carry a device pixel ratio, so their size can be read in points.
 */
#include "platform/ui/Images.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace ui {

qreal screenScale() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

namespace {
QPixmap load(const QString &name) {
    const qreal scale = screenScale();
    // The @2x file wins whatever the screen's scale. One that exists but cannot be read falls
    // through to the next candidate.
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
            // Rounded up to whole pixels: 15 points at a scale of 1.5 need 23.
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
    // Failures are not cached, so a missing name is searched for again on the next call.
    if (!pm.isNull())
        cache.insert(name, pm);
    return pm;
}

QPixmap imageWithColor(const QColor &color, const QSizeF &size, qreal scale) {
    // At least one pixel each way, since a zero size would give a null pixmap: 10 x 0 at scale 2
    // becomes 20 x 1.
    QPixmap pm(QSize(std::max(1, int(std::ceil(size.width() * scale))),
                     std::max(1, int(std::ceil(size.height() * scale)))));
    pm.fill(color);
    pm.setDevicePixelRatio(scale);
    return pm;
}

} // namespace ui
