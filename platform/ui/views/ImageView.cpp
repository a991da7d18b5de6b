#include "platform/ui/views/ImageView.h"

#include "platform/ui/views/Images.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ui {

namespace {

// Pictures scaled for the size they are shown at, shared by every view and bounded in bytes (least
// recently used out first): a list opened again or scrolled back shows the pictures the picture
// cache kept, scaled before, and scales none of them again. A pixmap painted over in place has a
// new cache key, so a kept copy never shows an old picture.
class ScaledPictures {
public:
    QPixmap scaled(const QPixmap &source, const QSize &devicePixels, qreal dpr) {
        const QString key = QStringLiteral("%1/%2x%3@%4")
                                .arg(source.cacheKey())
                                .arg(devicePixels.width())
                                .arg(devicePixels.height())
                                .arg(dpr);
        if (const QPixmap *kept = m_cache.object(key))
            return *kept;
        QPixmap made = source.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        made.setDevicePixelRatio(dpr);
        ++m_made;
        const qsizetype kb = qsizetype(made.width()) * made.height() * made.depth() / 8 / 1024 + 1;
        m_cache.insert(key, new QPixmap(made), kb);
        return made;
    }
    qint64 made() const { return m_made; }

private:
    static constexpr qsizetype kBudgetKb = 4 * 1024; // some five screens of a grid's pictures
    QCache<QString, QPixmap> m_cache{kBudgetKb};
    qint64 m_made = 0;
};

ScaledPictures &scaledPictures() {
    static ScaledPictures pictures;
    return pictures;
}

} // namespace

qint64 ImageView::picturesScaled() {
    return scaledPictures().made();
}

ImageView::ImageView(QWidget *parent) : View(parent) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_frames.isEmpty())
            return;
        m_frame = (m_frame + 1) % int(m_frames.size());
        update();
    });
}

ImageView::ImageView(const QPixmap &image, QWidget *parent) : ImageView(parent) {
    setImage(image);
    setFrame(QRectF(QPointF(0, 0), image.deviceIndependentSize()));
}

void ImageView::setImage(const QPixmap &image) {
    // The picture it shows already (a status shown again): nothing to repaint.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    m_scaled = QPixmap();
    m_scaledFrom = 0;
    update();
    emit imageChanged();
}

void ImageView::setContentMode(ContentMode m) {
    m_mode = m;
    update();
}

void ImageView::setAnimationImages(const QList<QPixmap> &frames) {
    m_frames = frames;
    if (m_frames.isEmpty())
        stopAnimating();
    update();
}

void ImageView::setAnimationDuration(double seconds) {
    m_duration = seconds;
    if (isAnimating())
        startAnimating();
}

void ImageView::startAnimating() {
    if (m_frames.isEmpty())
        return;
    // A duration of 0 means the phone's default pace of 30 frames a second.
    const double perFrame = m_duration > 0 ? m_duration / m_frames.size() : 1.0 / 30.0;
    m_timer.start(std::max(1, int(std::lround(perFrame * 1000))));
    update();
}

void ImageView::stopAnimating() {
    m_timer.stop();
    m_frame = 0;
    update();
}

void ImageView::setCircular(bool circular) {
    m_circular = circular;
    update();
}

void ImageView::setBorder(const QColor &color, qreal width) {
    m_borderColor = color;
    m_borderWidth = std::max<qreal>(0, width);
    update();
}

void ImageView::setCapInsets(const QMargins &caps) {
    m_caps = caps;
    update();
}

QSizeF ImageView::sizeThatFits(const QSizeF &) const {
    if (!m_image.isNull())
        return m_image.deviceIndependentSize();
    if (!m_frames.isEmpty())
        return m_frames.first().deviceIndependentSize();
    return {0, 0};
}

void ImageView::paintEvent(QPaintEvent *e) {
    View::paintEvent(e);
    const QPixmap &pm = isAnimating() && !m_frames.isEmpty() ? m_frames.at(m_frame) : m_image;
    const QRectF box(rect());
    const qreal radius = m_circular ? std::min(box.width(), box.height()) / 2 : cornerRadius();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    if (radius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QRectF shape = box;
        if (m_circular) {
            shape.setSize(QSizeF(2 * radius, 2 * radius));
            shape.moveCenter(box.center());
        }
        outline.addRoundedRect(shape, radius, radius);
        p.setClipPath(outline);
    }
    if (!pm.isNull())
        drawPicture(p, pm, box);
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        p.setClipping(false);
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // The border lies inside the edge, as the phone's layer border does.
        const qreal in = m_borderWidth / 2;
        if (radius > 0) {
            const QRectF r = outline.boundingRect().adjusted(in, in, -in, -in);
            p.drawRoundedRect(r, std::max<qreal>(0, radius - in), std::max<qreal>(0, radius - in));
        } else {
            p.drawRect(box.adjusted(in, in, -in, -in));
        }
    }
}

void ImageView::drawPicture(QPainter &p, const QPixmap &pm, const QRectF &box) {
    if (!m_caps.isNull()) {
        drawStretchableImage(p, box, pm, m_caps);
        return;
    }
    const QSizeF natural = pm.deviceIndependentSize();
    QRectF target = box;
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        QSizeF s =
            natural.scaled(box.size(), m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                        : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(0, 0), s);
        target.moveCenter(box.center());
        p.setClipRect(box, Qt::IntersectClip);
        break;
    }
    case ContentMode::Center:
        target = QRectF(QPointF(0, 0), natural);
        target.moveCenter(box.center());
        break;
    }
    // Shown at another size, the picture is scaled once for that size rather than at every paint
    // (a list scrolling past it repaints it at each step). A painter that turns or scales (a
    // snapshot in motion) draws it as before.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize devicePixels = (target.size() * dpr).toSize();
    if (p.worldTransform().type() > QTransform::TxTranslate || devicePixels.isEmpty() ||
        devicePixels == pm.size()) {
        p.drawPixmap(target, pm, QRectF(pm.rect()));
        return;
    }
    if (m_scaledFrom != pm.cacheKey() || m_scaled.size() != devicePixels) {
        m_scaled = scaledPictures().scaled(pm, devicePixels, dpr);
        m_scaledFrom = pm.cacheKey();
    }
    p.drawPixmap(target.topLeft(), m_scaled);
}

} // namespace ui
