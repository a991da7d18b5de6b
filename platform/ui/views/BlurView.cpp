/*
 * Paints a blurred backdrop and keeps it in step with the picture, style, radius and view size. A
 * change to one of these goes through request(), which drops the old blur and asks the cache for a
 * new one; paintEvent() draws a flat tint until it is there.
 */
#include "platform/ui/views/BlurView.h"

#include <QPainter>
#include <QPointer>

namespace ui {

BlurView::BlurView(BlurStyle style, QWidget *parent) : View(parent), m_style(style) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BlurView::setStyle(BlurStyle style) {
    if (m_style == style)
        return;
    m_style = style;
    request();
}

void BlurView::setBlurRadius(qreal radius) {
    radius = std::max<qreal>(0, radius);
    if (m_radius == radius)
        return;
    m_radius = radius;
    request();
}

void BlurView::setImage(const QImage &image) {
    m_source = image;
    request();
}

void BlurView::resizeEvent(QResizeEvent *e) {
    View::resizeEvent(e);
    request();
}

void BlurView::request() {
    // Marks earlier requests as out of date. If the view is resized while request 1 is being
    // blurred, request 2 follows, and the result carrying 1 is counted as stale and dropped.
    const quint64 generation = ++m_generation;
    m_blurred = QImage();
    update();
    const qreal dpr = devicePixelRatioF();
    // The cache works in pixels: at a ratio of 2, a view 100 points wide with radius 20 asks for
    // 200 pixels and radius 40.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_source.isNull() || pixels.isEmpty())
        return;
    BlurCache &cache = m_cache ? *m_cache : BlurCache::shared();
    QPointer<BlurView> self(this);
    const QImage hit = cache.blurred(
        m_source, pixels, m_radius * dpr, m_style, this,
        [self, generation](const QImage &blurred) {
            if (!self)
                return;
            if (generation != self->m_generation) {
                ++self->m_stale;
                return;
            }
            self->m_blurred = blurred;
            self->update();
        },
        BlurSize::AsMade);
    // The completion does not run for a cached blur, so it is taken here; the update() above
    // already covers its painting.
    if (!hit.isNull())
        m_blurred = hit;
}

void BlurView::paintEvent(QPaintEvent *e) {
    View::paintEvent(e);
    QPainter p(this);
    if (!m_blurred.isNull()) {
        // Kept at the size it was made at, and scaled up here as the blur's last step did.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_blurred);
        return;
    }
    switch (m_style) {
    case BlurStyle::Dark:
        p.fillRect(rect(), QColor(40, 40, 40, 200));
        break;
    case BlurStyle::Light:
    case BlurStyle::ExtraLight:
        p.fillRect(rect(), QColor(240, 240, 240, 200));
        break;
    case BlurStyle::None:
        break;
    }
}

} // namespace ui
