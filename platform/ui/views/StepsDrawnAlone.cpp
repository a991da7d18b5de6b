#include "platform/ui/views/StepsDrawnAlone.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/WindowBufferDraw.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {
// A picture shown this recently may still change what lies under the view.
constexpr double kStillAfterSeconds = 0.5;
} // namespace

bool coveredOrAffected(const QWidget *view, const QWidget *from) {
    for (const QWidget *w = view; w; w = w->parentWidget())
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled())
            return true;
    for (const QWidget *a = from; a && !a->isWindow(); a = a->parentWidget()) {
        const QWidget *parent = a->parentWidget();
        if (!parent)
            break;
        const QRect area(view->mapTo(parent, QPoint()), view->size());
        const QObjectList &siblings = parent->children();
        for (auto it = std::find(siblings.begin(), siblings.end(), a); it != siblings.end(); ++it) {
            auto *w = qobject_cast<QWidget *>(*it);
            if (w && w != a && !w->isWindow() && w->isVisible() && w->geometry().intersects(area))
                return true;
        }
    }
    return false;
}

StepsDrawnAlone::StepsDrawnAlone(QWidget *view, std::function<void(QPainter &)> draw)
    : m_view(view), m_draw(std::move(draw)) {
    QObject::connect(&FrameBeat::shared(), &FrameBeat::beaten, view, [this] {
        if (!FrameBeat::shared().isChanging(m_view->window(), m_underAt))
            return;
        m_lastPicture = Clock::monotonicSeconds();
        m_under = QImage();
    });
}

void StepsDrawnAlone::paint(QPaintEvent *event) {
    QPainter painter(m_view);
    m_under = QImage();
    m_ticket.drop();
    QWidget *top = m_view->window();
    QBackingStore *store = top->backingStore();
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // Only a pass that paints the whole view straight into the window's buffer has what lies
    // under it there now (a grab or a render paints elsewhere).
    if (store && device && device == store->paintDevice() && device->devType() == QInternal::Image &&
        QRegion(m_view->rect()).subtracted(event->region()).isEmpty() && !coveredOrAffected(m_view, m_view)) {
        const auto *buffer = static_cast<const QImage *>(device);
        const QTransform toDevice = painter.deviceTransform();
        const QRect at(m_view->mapTo(top, QPoint()), m_view->size());
        const qreal dpr = buffer->devicePixelRatio();
        const QRect pixels = toDevice.mapRect(QRectF(m_view->rect())).toAlignedRect();
        if (toDevice.type() <= QTransform::TxScale &&
            pixels == QRectF(QPointF(at.topLeft()) * dpr, QSizeF(at.size()) * dpr).toAlignedRect() &&
            buffer->rect().contains(pixels)) {
            m_under = buffer->copy(pixels);
            m_under.setDevicePixelRatio(dpr);
            m_underAt = at;
        }
    }
    m_draw(painter);
}

bool StepsDrawnAlone::pictureLately() const {
    return (m_lastPicture >= 0 && Clock::monotonicSeconds() - m_lastPicture < kStillAfterSeconds) ||
           FrameBeat::shared().isChanging(m_view->window(), m_underAt);
}

bool StepsDrawnAlone::canDrawAlone() const {
    if (m_under.isNull() || !m_view->isVisible() || !m_view->updatesEnabled())
        return false;
    QWidget *top = m_view->window();
    if (pictureLately())
        return false;
    const QWindow *handle = top->windowHandle();
    if (!handle || !handle->isExposed() || !top->backingStore())
        return false;
    if (QRect(m_view->mapTo(top, QPoint()), m_view->size()) != m_underAt ||
        top->devicePixelRatioF() != m_under.devicePixelRatio())
        return false;
    return !coveredOrAffected(m_view, m_view);
}

void StepsDrawnAlone::step(const QRect &changed) {
    if (!canDrawAlone()) {
        // A whole repaint keeps what lies under the view, when the steps after it may be drawn
        // alone; otherwise only what changed is repainted.
        const bool keep = m_under.isNull() && !pictureLately() && !coveredOrAffected(m_view, m_view);
        m_view->update(keep || changed.isNull() ? m_view->rect() : changed);
        return;
    }
    if (!FrameBeat::shared().join(this, m_view->window()))
        drawNow();
}

void StepsDrawnAlone::drawInto(QPainter &painter) {
    painter.save();
    painter.setClipRect(m_underAt);
    painter.translate(m_underAt.topLeft());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(), m_under);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_draw(painter);
    painter.restore();
    ++m_drawnAlone;
}

void StepsDrawnAlone::drawNow() {
    drawTogether({this});
}

void StepsDrawnAlone::drawTogether(const std::vector<StepsDrawnAlone *> &steps) {
    if (steps.empty())
        return;
    QRegion area;
    std::vector<DrawTicket *> tickets;
    tickets.reserve(steps.size());
    for (StepsDrawnAlone *s : steps) {
        area += s->m_underAt;
        tickets.push_back(&s->m_ticket);
    }
    WindowBufferDraw draw(steps.front()->m_view->window(), area, std::move(tickets));
    QPainter painter(draw.device());
    for (StepsDrawnAlone *s : steps)
        s->drawInto(painter);
}

} // namespace ui
