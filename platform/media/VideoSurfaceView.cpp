#include "platform/media/VideoSurfaceView.h"

#include <QPainter>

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
}

void VideoSurfaceView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull() || width() <= 0 || height() <= 0)
        return;
    QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
