#include "platform/media/VideoSurfaceView.h"

#include "platform/ui/views/FrameBeat.h"

#include <QPainter>
#include <QRegion>

VideoSurfaceView::VideoSurfaceView(std::shared_ptr<media::FrameSlot> frames, QWidget *parent)
    : QWidget(parent), m_frames(std::move(frames)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_frames->attach(this, [this] { frameArrived(); });
}

VideoSurfaceView::~VideoSurfaceView() {
    m_frames->detach();
}

void VideoSurfaceView::clear() {
    m_frame = QImage();
    update();
}

void VideoSurfaceView::frameArrived() {
    m_frame = m_frames->take();
    ++m_framesShown;
    update();
    // What moves with the pictures is repainted in this same pass.
    ui::FrameBeat::shared().beat();
}

void VideoSurfaceView::resizeEvent(QResizeEvent *) {
    tellSize();
}

void VideoSurfaceView::showEvent(QShowEvent *) {
    tellSize(); // the screen, and with it the device pixel ratio, is known now
}

void VideoSurfaceView::tellSize() {
    const qreal dpr = devicePixelRatioF();
    m_frames->setViewSize(QSize(qRound(width() * dpr), qRound(height() * dpr)), dpr);
}

void VideoSurfaceView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QSizeF picture = m_frame.deviceIndependentSize();
    const QSize fitted = picture.toSize().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    // Only the bars are filled: the picture covers the rest.
    for (const QRect &bar : QRegion(rect()).subtracted(QRegion(target)))
        painter.fillRect(bar, Qt::black);
    if (picture == QSizeF(fitted)) {
        painter.drawImage(target.topLeft(), m_frame); // made at this size: a plain copy
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
