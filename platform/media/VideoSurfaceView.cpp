#include "platform/media/VideoSurfaceView.h"

#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/StepsDrawnAlone.h"
#include "platform/ui/views/WindowBufferDraw.h"

#include <QBackingStore>
#include <QEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {
// The cover's paint is found in tiles of this many device pixels a side: only those are drawn
// over each picture, not the transparent rest.
constexpr int kCoverTile = 16;
} // namespace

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
    // What moves with the pictures moves first: a step drawn alone elsewhere in the window joins
    // the picture's draw, one repainted through Qt its repaint.
    QWidget *top = window();
    const std::vector<ui::StepsDrawnAlone *> joined =
        ui::FrameBeat::shared().beatGathering(top, QRect(mapTo(top, QPoint()), size()));
    if (drawAlone(joined)) {
        ++m_framesDrawnAlone;
    } else {
        m_movedOnItsOwn = false;
        m_repaintAsked = true;
        update();
        for (ui::StepsDrawnAlone *steps : joined)
            steps->drawNow();
    }
}

void VideoSurfaceView::resizeEvent(QResizeEvent *) {
    m_ticket.drop();
    tellSize();
}

void VideoSurfaceView::moveEvent(QMoveEvent *) {
    m_ticket.drop();
}

void VideoSurfaceView::hideEvent(QHideEvent *) {
    m_ticket.drop();
}

void VideoSurfaceView::showEvent(QShowEvent *) {
    tellSize(); // the screen, and with it the device pixel ratio, is known now
}

void VideoSurfaceView::tellSize() {
    const qreal dpr = devicePixelRatioF();
    m_frames->setViewSize(QSize(qRound(width() * dpr), qRound(height() * dpr)), dpr);
}

void VideoSurfaceView::paintEvent(QPaintEvent *) {
    m_ticket.drop(); // Qt sends what it paints
    if (m_repaintAsked) {
        // The pass that paints the view's own repaint also paints what lies over it: that is no
        // motion of its own, though the cover must be made again.
        m_repaintAsked = false;
        m_inOwnRepaint = true;
        m_coverStale = true;
        QMetaObject::invokeMethod(
            this, [this] { m_inOwnRepaint = false; }, Qt::QueuedConnection);
    } else {
        paintedByQt();
    }
    QPainter painter(this);
    drawPicture(painter);
}

void VideoSurfaceView::drawPicture(QPainter &painter) const {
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
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
    painter.restore();
}

void VideoSurfaceView::paintedByQt() {
    m_coverStale = true;
    m_ticket.drop();
    if (!m_inOwnRepaint)
        m_movedOnItsOwn = true;
}

bool VideoSurfaceView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && !m_makingCover) {
        paintedByQt();
    } else if (event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watch(child);
        m_coverStale = true;
    }
    return QWidget::eventFilter(watched, event);
}

void VideoSurfaceView::watch(QWidget *widget) {
    widget->installEventFilter(this); // once: a filter installed again only moves to the front
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            watch(w);
}

std::vector<QWidget *> VideoSurfaceView::siblingsAbove() const {
    std::vector<QWidget *> above;
    const QWidget *parent = parentWidget();
    if (!parent)
        return above;
    const QObjectList &siblings = parent->children();
    for (auto it = std::find(siblings.begin(), siblings.end(), this); it != siblings.end(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (w && w != this && !w->isWindow() && w->isVisible() && w->geometry().intersects(geometry()))
            above.push_back(w);
    }
    return above;
}

bool VideoSurfaceView::coveredFromOutside() const {
    // Its own siblings above it are the cover; anything over its parent, or an effect on the
    // way up (a fade of the whole screen), is known only to Qt's own pass.
    return ui::coveredOrAffected(this, parentWidget());
}

void VideoSurfaceView::makeCover(const std::vector<QWidget *> &above) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_cover.size() != pixels || m_cover.devicePixelRatio() != dpr) {
        m_cover = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cover.setDevicePixelRatio(dpr);
    }
    m_cover.fill(Qt::transparent);
    m_coverOf.clear();
    m_makingCover = true;
    {
        QPainter painter(&m_cover);
        for (QWidget *w : above) {
            watch(w);
            w->render(&painter, w->pos() - pos(), QRegion(), QWidget::DrawChildren);
            m_coverOf.emplace_back(w);
        }
    }
    m_makingCover = false;

    // Where the cover holds paint, in tiles, row by row.
    m_coverArea = QRegion();
    for (int y = 0; y < pixels.height(); y += kCoverTile) {
        const int rows = std::min(kCoverTile, pixels.height() - y);
        int runStart = -1;
        // One step past the last tile closes a run that reaches the right edge.
        for (int x = 0; x < pixels.width() + kCoverTile; x += kCoverTile) {
            bool painted = false;
            if (x < pixels.width()) {
                const int columns = std::min(kCoverTile, pixels.width() - x);
                for (int row = 0; row < rows && !painted; ++row) {
                    const auto *line = reinterpret_cast<const QRgb *>(m_cover.constScanLine(y + row)) + x;
                    painted = std::any_of(line, line + columns, [](QRgb p) { return p != 0; });
                }
            }
            if (painted && runStart < 0)
                runStart = x;
            if (!painted && runStart >= 0) {
                const QRect run(runStart, y, std::min(x, pixels.width()) - runStart, rows);
                m_coverArea +=
                    QRect(QRectF(QPointF(run.topLeft()) / dpr, QSizeF(run.size()) / dpr).toAlignedRect());
                runStart = -1;
            }
        }
    }
    m_coverStale = false;
}

bool VideoSurfaceView::drawAlone(const std::vector<ui::StepsDrawnAlone *> &joined) {
    if (m_movedOnItsOwn || m_frame.isNull() || !isVisible() || !updatesEnabled())
        return false;
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    QBackingStore *store = top->backingStore();
    if (!handle || !store || !handle->isExposed() || coveredFromOutside())
        return false;
    const std::vector<QWidget *> above = siblingsAbove();
    if (m_coverStale || !std::equal(above.begin(), above.end(), m_coverOf.begin(), m_coverOf.end(),
                                    [](QWidget *a, const QPointer<QWidget> &b) { return a == b.data(); }))
        makeCover(above);
    const QPoint offset = mapTo(top, QPoint());
    const QRegion area = visibleRegion().translated(offset);
    QRegion sent = area;
    std::vector<ui::DrawTicket *> tickets{&m_ticket};
    for (ui::StepsDrawnAlone *steps : joined) {
        sent += steps->area();
        tickets.push_back(steps->ticket());
    }
    if (sent.isEmpty())
        return true;
    {
        ui::WindowBufferDraw draw(top, sent, std::move(tickets));
        QPainter painter(draw.device());
        if (!area.isEmpty()) {
            painter.save();
            painter.setClipRegion(area);
            painter.translate(offset);
            drawPicture(painter);
            const qreal dpr = m_cover.devicePixelRatio();
            for (const QRect &r : m_coverArea)
                painter.drawImage(QRectF(r), m_cover,
                                  QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
            painter.restore();
        }
        for (ui::StepsDrawnAlone *steps : joined)
            steps->drawInto(painter);
    }
    return true;
}
