/*
 * Paints a still picture or the current frame of a cycle, placed in the view by the content mode.
 * A timer advances the frame index and asks for a repaint, and the timer being active is what
 * counts as animating. The setters store their value and request a repaint, and paintEvent() works
 * out the placement afresh.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

#include <cmath>

namespace ui {

ImageView::ImageView(QWidget *parent) : View(parent) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_frames.isEmpty())
            return;
        // Wraps round: with 4 frames, 3 is followed by 0.
        m_frame = (m_frame + 1) % int(m_frames.size());
        update();
    });
}

ImageView::ImageView(const QPixmap &image, QWidget *parent) : ImageView(parent) {
    setImage(image);
    setFrame(QRectF(QPointF(0, 0), image.deviceIndependentSize()));
}

void ImageView::setImage(const QPixmap &image) {
    m_image = image;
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
    // Restarts the timer at the new pace; the current frame is kept.
    if (isAnimating())
        startAnimating();
}

void ImageView::startAnimating() {
    if (m_frames.isEmpty())
        return;
    // A duration of 0 means the phone's default pace of 30 frames a second.
    const double perFrame = m_duration > 0 ? m_duration / m_frames.size() : 1.0 / 30.0;
    // One second over 3 frames gives 333 ms. The floor of 1 keeps a very short duration from
    // becoming a zero interval, which would fire on every pass of the event loop.
    m_timer.start(std::max(1, int(std::lround(perFrame * 1000))));
    update();
}

void ImageView::stopAnimating() {
    m_timer.stop();
    m_frame = 0;
    update();
}

QSizeF ImageView::sizeThatFits(const QSizeF &) const {
    // The still picture decides the size, even while frames are playing.
    if (!m_image.isNull())
        return m_image.deviceIndependentSize();
    if (!m_frames.isEmpty())
        return m_frames.first().deviceIndependentSize();
    return {0, 0};
}

void ImageView::paintEvent(QPaintEvent *e) {
    View::paintEvent(e);
    const QPixmap &pm = isAnimating() && !m_frames.isEmpty() ? m_frames.at(m_frame) : m_image;
    if (pm.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    const QSizeF natural = pm.deviceIndependentSize();
    QRectF target = box;
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        // A 200 x 100 picture in a 100 x 100 box becomes 100 x 50 with AspectFit and 200 x 100
        // with AspectFill, where the clip cuts 50 off either side.
        QSizeF s =
            natural.scaled(box.size(), m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                        : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(0, 0), s);
        target.moveCenter(box.center());
        p.setClipRect(box);
        break;
    }
    case ContentMode::Center:
        target = QRectF(QPointF(0, 0), natural);
        target.moveCenter(box.center());
        break;
    }
    // The target is in points but the source rectangle is in the pixmap's own pixels, so the two
    // differ for a high-density picture.
    p.drawPixmap(target, pm, QRectF(pm.rect()));
}

} // namespace ui
