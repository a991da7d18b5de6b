#include "platform/media/VideoSurfaceView.h"

#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/StepWorker.h"

#include <QBackingStore>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <cstring>

VideoSurfaceView::VideoSurfaceView(std::shared_ptr<media::FrameSlot> frames, QWidget *parent)
    : QWidget(parent), m_frames(std::move(frames)),
      m_straight(
          this, [this](QPainter &painter) { drawPicture(painter); },
          [this](QImage &buffer, QPoint at, const QRegion &pixels) {
              return copyPicture(buffer, at, pixels);
          }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_frames->attach(
        this, [this] { frameArrived(); },
        [this](const QImage &picture) { return ui::StepWorker::shared().putPicture(this, picture); });
}

VideoSurfaceView::~VideoSurfaceView() {
    m_destroying = true;
    ui::StepWorker::shared().stopFor(this);
    m_frames->detach();
}

void VideoSurfaceView::clear() {
    m_frame = QImage();
    update();
}

void VideoSurfaceView::frameArrived() {
    m_frame = m_frames->take();
    ++m_framesShown;
    // What moves with the pictures moves first: over the video it is drawn with the picture;
    // drawn alone elsewhere in the window, it joins the picture's draw.
    QWidget *top = window();
    const bool straight = m_straight.changed(
        [&] { return ui::FrameBeat::shared().beatGathering(top, QRect(mapTo(top, QPoint()), size())); });
    if (straight)
        ++m_framesDrawnAlone;
    m_copiesInARow = straight && m_straight.lastDrawCopied() ? m_copiesInARow + 1 : 0;
    if (m_copiesInARow >= kCopiesBeforeHandOff)
        handOffPictures();
}

void VideoSurfaceView::handOffPictures() {
    m_copiesInARow = 0;
    QWidget *top = window();
    QBackingStore *store = top->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    const int dpr = qRound(devicePixelRatioF());
    std::function<void(QImage &)> cover = m_straight.coverBlend();
    const std::optional<ui::WindowBufferDraw::InRequestTarget> target =
        ui::WindowBufferDraw::inRequestTarget(top);
    // All of the view shows, on the buffer's own grid.
    if (!cover || !target || !device || device->devType() != QInternal::Image || dpr != devicePixelRatioF() ||
        visibleRegion() != QRegion(rect()))
        return;
    const QRect at(mapTo(top, QPoint()), size());
    ui::StepWorker::Plan plan;
    plan.owner = this;
    plan.window = top->windowHandle();
    plan.area = at;
    plan.target = *target;
    ui::StepWorker::Pictures pictures;
    pictures.source = this;
    pictures.at = at.topLeft() * dpr;
    pictures.size = size() * dpr;
    pictures.format = static_cast<QImage *>(device)->format();
    pictures.compose = [view = pictures.size, dpr, cover = std::move(cover)](const QImage &picture,
                                                                             QImage &buffer) {
        if (!copyRows(picture, buffer, QPoint(), view, dpr, QRegion(QRect(QPoint(), view))))
            return false;
        cover(buffer);
        return true;
    };
    plan.pictures = std::move(pictures);
    plan.ended = [view = QPointer<VideoSurfaceView>(this)] {
        if (view)
            view->picturesTakenBack();
    };
    ui::FrameBeat::shared().handOffPictures(std::move(plan));
}

void VideoSurfaceView::picturesTakenBack() {
    if (m_destroying)
        return;
    // The screen shows the newest picture; Qt's buffer is made to hold it too.
    m_frame = m_frames->latest();
    m_straight.repaintWhole();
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
    m_straight.paintedByQt();
    QPainter painter(this);
    drawPicture(painter);
}

bool VideoSurfaceView::copyPicture(QImage &buffer, QPoint at, const QRegion &pixels) const {
    const int dpr = qRound(buffer.devicePixelRatio());
    return dpr == buffer.devicePixelRatio() && copyRows(m_frame, buffer, at, size() * dpr, dpr, pixels);
}

bool VideoSurfaceView::copyRows(const QImage &frame, QImage &buffer, QPoint at, QSize view, int dpr,
                                const QRegion &pixels) {
    // Only a picture made at the size it is shown, covering the view (no bars), in the buffer's
    // format or one with every pixel opaque: then drawPicture is a copy of its rows.
    if (frame.isNull() || frame.devicePixelRatio() != dpr ||
        (frame.format() != buffer.format() && frame.format() != QImage::Format_RGB32) ||
        media::FrameSlot::fittedSize(frame.size(), view, dpr) != frame.size() ||
        frame.width() < view.width() || frame.height() < view.height())
        return false;
    // Where drawPicture places it: centred, a column past the view's edge cut.
    const QPoint picture =
        at + QPoint((view.width() - frame.width()) / 2, (view.height() - frame.height()) / 2);
    for (const QRect &r : pixels &QRect(at, view)) {
        const size_t bytes = size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(buffer.scanLine(y) + r.left() * 4,
                        frame.constScanLine(y - picture.y()) + (r.left() - picture.x()) * 4, bytes);
    }
    return true;
}

void VideoSurfaceView::drawPicture(QPainter &painter) const {
    const QRectF bounds(rect());
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        painter.fillRect(bounds, Qt::black);
        return;
    }
    // In device pixels: where the picture goes is the slot's rule, so a picture made for this
    // size lands on whole pixels unscaled, filling the view to its last column.
    const qreal dpr = devicePixelRatioF();
    const QSize view(qRound(width() * dpr), qRound(height() * dpr));
    const QSize fitted = media::FrameSlot::fittedSize(m_frame.size(), view, dpr);
    const QRectF target(QPointF((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2) /
                            dpr,
                        QSizeF(fitted) / dpr);
    // Only the bars are filled: the picture covers the rest.
    const QRectF shown = target & bounds;
    const QRectF bars[] = {
        QRectF(bounds.left(), bounds.top(), shown.left() - bounds.left(), bounds.height()),
        QRectF(shown.right(), bounds.top(), bounds.right() - shown.right(), bounds.height()),
        QRectF(shown.left(), bounds.top(), shown.width(), shown.top() - bounds.top()),
        QRectF(shown.left(), shown.bottom(), shown.width(), bounds.bottom() - shown.bottom()),
    };
    for (const QRectF &bar : bars)
        if (bar.width() > 0 && bar.height() > 0)
            painter.fillRect(bar, Qt::black);
    if (fitted == m_frame.size() && m_frame.devicePixelRatio() == dpr) {
        painter.drawImage(target.topLeft(), m_frame); // made at this size: a plain copy
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
    painter.restore();
}
