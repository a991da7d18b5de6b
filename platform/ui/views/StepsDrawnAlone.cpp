/*
 * Draws a small moving view straight into its window's buffer, using a copy of the pixels that lay
 * under it when Qt last painted it whole. paint() takes that copy, step() decides between a direct
 * draw and a Qt update, and canDrawAlone() tests whether the copy still holds. A direct step joins
 * a frame through FrameBeat or goes at once through drawNow(), and drawTogether() sends movers
 * with an area to that area and the others into one buffer draw. Finished looks are cached over
 * the kept pixels, so they hold only as long as those pixels do. After enough steps in a row from
 * the cache, handOff() can pass the looks to StepWorker.
 */
#include "platform/ui/views/StepsDrawnAlone.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/Stacking.h"
#include "platform/ui/views/StepWorker.h"
#include "platform/ui/views/StraightArea.h"
#include "platform/ui/views/StraightDrawing.h"
#include "platform/ui/views/WindowBufferDraw.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ui {

namespace {
// A picture shown this recently may still change what lies under the view.
constexpr double kStillAfterSeconds = 0.5;

using Fallback = StraightDrawing::Fallback;

// Holds the live objects in order of construction without owning them: the constructor adds each
// one and the destructor takes it out.
std::vector<StepsDrawnAlone *> &registry() {
    static std::vector<StepsDrawnAlone *> steps;
    return steps;
}
} // namespace

StepsDrawnAlone::StepsDrawnAlone(QWidget *view, std::function<void(QPainter &)> draw)
    : m_view(view), m_draw(std::move(draw)) {
    registry().push_back(this);
    QObject::connect(&FrameBeat::shared(), &FrameBeat::beaten, view, [this] {
        if (!FrameBeat::shared().isChanging(m_view->window(), m_underAt))
            return;
        // The time is noted before the pixels go, so pictureLately() keeps refusing direct steps
        // for a while after the last picture.
        m_lastPicture = Clock::monotonicSeconds();
        forgetUnder();
    });
}

StepsDrawnAlone::~StepsDrawnAlone() {
    // The worker's plan names this object as its owner, so it is stopped before anything else is
    // taken down.
    StepWorker::shared().stopFor(this);
    std::erase(registry(), this);
    if (m_drawnBy)
        m_drawnBy->forget(this);
}

const std::vector<StepsDrawnAlone *> &StepsDrawnAlone::all() {
    return registry();
}

StepsDrawnAlone *StepsDrawnAlone::of(const QWidget *view) {
    for (StepsDrawnAlone *steps : registry())
        if (steps->m_view == view)
            return steps;
    return nullptr;
}

// Child windows and hidden children do not count, since neither shows inside the view.
bool StepsDrawnAlone::paintsAllOfItsView() const {
    for (const QObject *child : m_view->children())
        if (const auto *w = qobject_cast<const QWidget *>(child); w && !w->isWindow() && w->isVisible())
            return false;
    return true;
}

// Reading empties the rect, so the area takes each gathered change into one draw only.
QRect StepsDrawnAlone::takeChanged() {
    return std::exchange(m_changed, QRect());
}

void StepsDrawnAlone::drawnWithArea(QPainter &painter) {
    m_draw(painter);
    m_changed = QRect();
    ++m_drawnAlone;
}

void StepsDrawnAlone::paint(QPaintEvent *event) {
    QPainter painter(m_view);
    // A repaint over the same pixels (a label beside it set again) keeps the looks drawn over them.
    const QImage underBefore = m_under;
    // Moved out before forgetUnder() clears them, so they can be put back below if the pixels
    // under the view turn out the same.
    std::vector<std::pair<LookKey, QImage>> looksBefore = std::move(m_looks);
    const int keptInARowBefore = m_keptInARow;
    forgetUnder();
    m_changed = QRect();
    m_ticket.drop();
    QWidget *top = m_view->window();
    QBackingStore *store = top->backingStore();
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // Only a pass that paints the whole view straight into the window's buffer has what lies
    // under it there now (a grab or a render paints elsewhere). A mover over a video keeps
    // nothing: its area draws what lies under it.
    if (!m_drawnBy && StraightDrawing::isOn() && store && device && device == store->paintDevice() &&
        device->devType() == QInternal::Image &&
        QRegion(m_view->rect()).subtracted(event->region()).isEmpty() && stackingOf(m_view).drawableFrom(0)) {
        const auto *buffer = static_cast<const QImage *>(device);
        const QTransform toDevice = painter.deviceTransform();
        const QRect at(m_view->mapTo(top, QPoint()), m_view->size());
        const qreal dpr = buffer->devicePixelRatio();
        // The painter's own mapping must agree with the place worked out from the widget. A view
        // at (10, 20) sized 30 by 40 at ratio 2 has to give the pixels (20, 40), 60 by 80;
        // otherwise nothing is kept.
        const QRect pixels = toDevice.mapRect(QRectF(m_view->rect())).toAlignedRect();
        if (toDevice.type() <= QTransform::TxScale &&
            pixels == QRectF(QPointF(at.topLeft()) * dpr, QSizeF(at.size()) * dpr).toAlignedRect() &&
            buffer->rect().contains(pixels)) {
            // Copied before m_draw runs, while the buffer holds only what lies under the view.
            // Taken later, the view's own look would be in it and each step would draw over an old
            // one.
            m_under = buffer->copy(pixels);
            m_under.setDevicePixelRatio(dpr);
            m_underAt = at;
            if (m_under == underBefore && m_under.devicePixelRatio() == underBefore.devicePixelRatio()) {
                m_looks = std::move(looksBefore);
                m_keptInARow = keptInARowBefore;
            }
        }
    }
    m_draw(painter);
}

bool StepsDrawnAlone::pictureLately() const {
    // The time is -1 until a first picture is seen. With a picture at 10.0 s the answer stays true
    // up to, but not including, 10.5 s, and longer while pictures go on.
    return (m_lastPicture >= 0 && Clock::monotonicSeconds() - m_lastPicture < kStillAfterSeconds) ||
           FrameBeat::shared().isChanging(m_view->window(), m_underAt);
}

bool StepsDrawnAlone::canDrawAlone(const Stacking &s) const {
    QWidget *top = m_view->window();
    if (!StraightDrawing::admits(top))
        return false;
    if (!s.shown)
        return StraightDrawing::fellBack(Fallback::NotShown);
    if (m_under.isNull())
        return StraightDrawing::fellBack(Fallback::NothingKept);
    if (pictureLately())
        return StraightDrawing::fellBack(Fallback::PictureUnder);
    // The kept pixels fit one place, size and pixel ratio only; put anywhere else they would leave
    // a wrong patch on the screen.
    if (QRect(m_view->mapTo(top, QPoint()), m_view->size()) != m_underAt ||
        top->devicePixelRatioF() != m_under.devicePixelRatio())
        return StraightDrawing::fellBack(Fallback::NotPaintedHere);
    if (s.affected)
        return StraightDrawing::fellBack(Fallback::Affected);
    if (s.coveredFrom(0))
        return StraightDrawing::fellBack(Fallback::Covered);
    return true;
}

void StepsDrawnAlone::step(const QRect &changed) {
    // A null rect stands for the whole view.
    const QRect part = changed.isNull() ? m_view->rect() : changed;
    if (m_drawnBy) {
        // Drawn by its area, with the frame's other steps or with the area's next picture.
        m_changed |= part;
        if (!FrameBeat::shared().join(this, m_view->window()))
            drawNow();
        return;
    }
    const Stacking stacking = stackingOf(m_view);
    if (!canDrawAlone(stacking)) {
        // A whole repaint keeps what lies under the view, when the steps after it may be drawn
        // alone; otherwise only what changed is repainted.
        const bool keep =
            StraightDrawing::isOn() && m_under.isNull() && !pictureLately() && stacking.drawableFrom(0);
        // Kept pixels that no longer fit make `keep` false, so only the part is repainted. If that
        // pass does not cover the view, paint() drops the old pixels without taking new ones, and
        // a later step can then ask for the whole view.
        m_view->update(keep ? m_view->rect() : part);
        return;
    }
    if (!FrameBeat::shared().join(this, m_view->window()))
        drawNow();
}

// m_underAt stays as it was, so the beat handler goes on watching that rect and keeps
// m_lastPicture current after the pixels are gone.
void StepsDrawnAlone::forgetUnder() {
    m_under = QImage();
    forgetLooks();
}

// The worker is putting copies of these looks, so it stops with them. The count starts again, and
// a new handover needs a full run of kept steps.
void StepsDrawnAlone::forgetLooks() {
    StepWorker::shared().stopFor(this);
    m_looks.clear();
    m_keptInARow = 0;
}

// The count grows only in putKeptLook(). A turn of 12 looks draws each once, leaving the count at
// 0, and can be handed over after 32 more steps from the cache.
std::optional<StepsDrawnAlone::Handed> StepsDrawnAlone::handed(WindowBufferDraw::InRequestTarget *target) {
    // A whole turn of kept looks: a turn of the movers' clock has at most kKeptLooks phases.
    if (!m_lookClock || !m_lookKey || m_drawnBy || m_keptInARow < int(kKeptLooks) ||
        !canDrawAlone(stackingOf(m_view)))
        return std::nullopt;
    const std::optional<WindowBufferDraw::InRequestTarget> put =
        WindowBufferDraw::inRequestTarget(m_view->window());
    const qreal ratio = m_under.devicePixelRatio();
    // The device position is computed with an int ratio, which is exact only for whole ratios:
    // (10, 20) at 2 gives (20, 40).
    if (!put || ratio != std::floor(ratio))
        return std::nullopt;
    *target = *put;
    // The looks go as a copy of the list, so clearing m_looks later does not take them from the
    // receiver. The clock's function is made here, on the calling thread.
    return Handed{this, m_underAt, m_underAt.topLeft() * int(ratio), m_looks, m_lookClock(), m_lookKey()};
}

bool StepsDrawnAlone::handOff(std::function<void()> ended) {
    StepWorker::Plan plan;
    std::optional<Handed> steps = handed(&plan.target);
    if (!steps)
        return false;
    plan.owner = this;
    plan.window = m_view->window()->windowHandle();
    plan.area = steps->rect;
    plan.movers.push_back(std::move(*steps));
    plan.ended = std::move(ended);
    StepWorker::shared().start(std::move(plan));
    return true;
}

// The pointer leads into m_looks and holds only until that list next changes, so callers use it at
// once.
const QImage *StepsDrawnAlone::keptLook() {
    // Only at a whole number of pixels a point do the kept pixels lie on the buffer's own grid.
    if (!m_lookKey || m_under.isNull() ||
        m_under.devicePixelRatio() != std::floor(m_under.devicePixelRatio()))
        return nullptr;
    const LookKey key = m_lookKey();
    m_lookDrawn = false;
    for (const auto &kept : m_looks)
        if (kept.first == key)
            return &kept.second;
    m_lookDrawn = true;
    // A new key beyond 32 looks empties the cache and becomes its first entry, which bounds the
    // memory without tracking age.
    if (m_looks.size() >= kKeptLooks)
        m_looks.clear();
    QImage look = m_under.copy();
    {
        // The inner scope ends the painter before the image is moved into the list.
        QPainter painter(&look);
        m_draw(painter);
    }
    m_looks.emplace_back(key, std::move(look));
    return &m_looks.back().second;
}

// Rows are copied as raw bytes, so format, ratio and depth must match and the rect must lie wholly
// in the buffer. No blending is needed because the look already includes what lies under it.
bool StepsDrawnAlone::putKeptLook(QImage &buffer) {
    const QImage *look = keptLook();
    if (!look || look->format() != buffer.format() || look->devicePixelRatio() != buffer.devicePixelRatio() ||
        buffer.depth() != 32)
        return false;
    const int ratio = int(buffer.devicePixelRatio());
    const QRect pixels(m_underAt.topLeft() * ratio, look->size());
    if (!buffer.rect().contains(pixels))
        return false;
    // Four bytes a pixel, from the 32-bit depth checked above: a look 60 pixels wide copies 240
    // bytes a row, and starting at x = 20 it skips 80.
    const size_t row = size_t(look->width()) * 4;
    for (int y = 0; y < look->height(); ++y)
        std::memcpy(buffer.scanLine(pixels.y() + y) + size_t(pixels.x()) * 4, look->constScanLine(y), row);
    ++m_drawnAlone;
    // A look that had to be drawn just now breaks the run that handed() asks for.
    m_keptInARow = m_lookDrawn ? 0 : m_keptInARow + 1;
    return true;
}

void StepsDrawnAlone::drawInto(QPainter &painter) {
    if (const QImage *look = keptLook()) {
        const QPainter::CompositionMode mode = painter.compositionMode();
        // Source mode replaces the last step's pixels instead of blending with them. The old mode
        // is put back because the painter may go on to other steps.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(m_underAt.topLeft()), *look);
        painter.setCompositionMode(mode);
        ++m_drawnAlone;
        return;
    }
    painter.save();
    // Keeps the draw within the rect whose pixels can be restored; paint outside it would stay
    // behind on the next step.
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
    // The movers of an area are drawn by it, each area's in one draw.
    std::vector<StepsDrawnAlone *> alone;
    std::vector<StepsDrawnAlone *> rest = steps;
    // Each round takes out the front step and, if it has an area, all others of that area. With A
    // and C in one area and B in none, the area gets A and C together and B is left for the shared
    // draw.
    while (!rest.empty()) {
        StraightArea *area = rest.front()->m_drawnBy;
        if (!area) {
            alone.push_back(rest.front());
            rest.erase(rest.begin());
            continue;
        }
        std::vector<StepsDrawnAlone *> movers;
        std::erase_if(rest, [&](StepsDrawnAlone *s) {
            if (s->m_drawnBy != area)
                return false;
            movers.push_back(s);
            return true;
        });
        area->moversStepped(movers);
    }
    if (alone.empty())
        return;
    QRegion area;
    std::vector<DrawTicket *> tickets;
    tickets.reserve(alone.size());
    for (StepsDrawnAlone *s : alone) {
        area += s->m_underAt;
        tickets.push_back(&s->m_ticket);
    }
    WindowBufferDraw draw(alone.front()->m_view->window(), area, std::move(tickets));
    // Declared after `draw`, so the painter is destroyed, and its painting ended, before `draw`
    // goes.
    std::optional<QPainter> painter;
    drawAllInto(alone, draw.device(), painter);
}

void StepsDrawnAlone::drawAllInto(const std::vector<StepsDrawnAlone *> &steps, QPaintDevice *device,
                                  std::optional<QPainter> &painter) {
    // On a device that is not an image `buffer` is null, and every step goes through the painter.
    QImage *buffer = device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    // Steps of looks drawn before are put back as they are; a painter only for the others.
    for (StepsDrawnAlone *s : steps) {
        if (buffer && s->putKeptLook(*buffer))
            continue;
        if (!painter)
            painter.emplace(device);
        s->drawInto(*painter);
    }
}

} // namespace ui
