#include "platform/ui/views/StraightArea.h"

#include "platform/ui/views/Stacking.h"
#include "platform/ui/views/StepsDrawnAlone.h"
#include "platform/ui/views/StraightDrawing.h"

#include <QBackingStore>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// The cover's paint is found in tiles of this many device pixels a side: only those are drawn
// over each picture, not the transparent rest.
constexpr int kCoverTile = 16;

using Fallback = StraightDrawing::Fallback;

bool hasEffect(const QWidget *w) {
    return w->graphicsEffect() && w->graphicsEffect()->isEnabled();
}

// Whether `view`, or a parent of it up to `upTo`, is faded out all the way: nothing of it shows.
bool fadedOutWithin(const QWidget *view, const QWidget *upTo) {
    for (const QWidget *c = view; c; c = c->parentWidget()) {
        if (paintsNothing(c))
            return true;
        if (c == upTo)
            break;
    }
    return false;
}

// Where `picture` (device pixels, `dpr` of them a point) holds paint, in tiles, in points.
QRegion paintedTiles(const QImage &picture, qreal dpr) {
    QRegion painted;
    const QSize pixels = picture.size();
    for (int y = 0; y < pixels.height(); y += kCoverTile) {
        const int rows = std::min(kCoverTile, pixels.height() - y);
        int runStart = -1;
        // One step past the last tile closes a run that reaches the right edge.
        for (int x = 0; x < pixels.width() + kCoverTile; x += kCoverTile) {
            bool paint = false;
            if (x < pixels.width()) {
                const int columns = std::min(kCoverTile, pixels.width() - x);
                for (int row = 0; row < rows && !paint; ++row) {
                    const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y + row)) + x;
                    paint = std::any_of(line, line + columns, [](QRgb p) { return p != 0; });
                }
            }
            if (paint && runStart < 0)
                runStart = x;
            if (!paint && runStart >= 0) {
                const QRect run(runStart, y, std::min(x, pixels.width()) - runStart, rows);
                painted +=
                    QRect(QRectF(QPointF(run.topLeft()) / dpr, QSizeF(run.size()) / dpr).toAlignedRect());
                runStart = -1;
            }
        }
    }
    return painted;
}

// `x`'s four bytes each times `a` / 255, rounded as Qt's raster blends round them.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Premultiplied `s` over `d`, as the painter's source-over draws a picture.
inline QRgb blendOver(QRgb s, QRgb d) {
    if (s >= 0xff000000)
        return s;
    if (s == 0)
        return d;
    return s + byteMul(d, qAlpha(~s));
}

// Whether the paint under way paints `w` into its window's buffer, rather than into a picture of
// it (a grab, a render, a snapshot): only that changes what the window shows. Qt points a widget's
// paints at the device they go to (QWidget::redirected, which only widgets may ask).
struct PaintTarget : QWidget {
    static QPaintDevice *of(const QWidget *w) {
        QPaintDevice *(QWidget::*redirected)(QPoint *) const = &PaintTarget::redirected;
        return (w->*redirected)(nullptr);
    }
};

bool paintsItsWindow(const QWidget *w) {
    QBackingStore *store = w->window()->backingStore();
    return store && PaintTarget::of(w) == store->paintDevice();
}

} // namespace

StraightArea::StraightArea(QWidget *owner, std::function<void(QPainter &)> drawOwn, CopyOwn copyOwn)
    : m_owner(owner), m_drawOwn(std::move(drawOwn)), m_copyOwn(std::move(copyOwn)) {
    owner->installEventFilter(this);
}

StraightArea::~StraightArea() {
    forgetMovers();
}

void StraightArea::forgetMovers() {
    for (const Mover &m : m_movers)
        m.steps->setDrawnBy(nullptr);
    m_movers.clear();
}

void StraightArea::forget(StepsDrawnAlone *steps) {
    std::erase_if(m_movers, [steps](const Mover &m) { return m.steps == steps; });
    m_coverStale = true;
}

void StraightArea::paintedByQt() {
    if (!paintsItsWindow(m_owner))
        return;
    m_ticket.drop(); // Qt sends what it paints
    m_paintedAt = QRect(m_owner->mapTo(m_owner->window(), QPoint()), m_owner->size());
    m_paintedVisible = m_owner->visibleRegion();
    m_painted = true;
    m_coverStale = true;
    if (m_repaintAsked) {
        // The pass that paints the area's own repaint also paints what lies over it: that is no
        // motion of its own.
        m_repaintAsked = false;
        m_inOwnRepaint = true;
        QMetaObject::invokeMethod(
            this, [this] { m_inOwnRepaint = false; }, Qt::QueuedConnection);
    } else if (!m_inOwnRepaint) {
        m_movedOnItsOwn = true;
    }
}

bool StraightArea::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_owner) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Hide)
            m_ticket.drop();
        return false;
    }
    if (event->type() == QEvent::Paint && !m_makingCover &&
        paintsItsWindow(static_cast<QWidget *>(watched))) {
        m_coverStale = true;
        m_ticket.drop();
        if (!m_inOwnRepaint)
            m_movedOnItsOwn = true;
    } else if (event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watch(child);
        m_coverStale = true;
    }
    return false;
}

void StraightArea::watch(QWidget *widget) {
    widget->installEventFilter(this); // once: a filter installed again only moves to the front
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            watch(w);
}

void StraightArea::repaintThroughQt(const QRegion &part) {
    // The pass that paints it shows all that lies over the area: from then on only what Qt
    // paints by itself counts as moving.
    m_movedOnItsOwn = false;
    m_repaintAsked = true;
    m_lastCopied = false;
    m_owner->update(part);
}

bool StraightArea::drawable(Stacking *stacking) {
    QWidget *top = m_owner->window();
    if (!StraightDrawing::admits(top))
        return false;
    *stacking = stackingOf(m_owner);
    const Stacking &s = *stacking;
    if (!s.shown)
        return StraightDrawing::fellBack(Fallback::NotShown);
    if (s.affected)
        return StraightDrawing::fellBack(Fallback::Affected);
    // Its own later siblings are its cover; anything over its parents is known only to Qt.
    if (s.coveredFrom(1))
        return StraightDrawing::fellBack(Fallback::Covered);
    if (!m_painted || QRect(m_owner->mapTo(top, QPoint()), m_owner->size()) != m_paintedAt ||
        m_owner->visibleRegion() != m_paintedVisible)
        return StraightDrawing::fellBack(Fallback::NotPaintedHere);
    if (m_movedOnItsOwn)
        return StraightDrawing::fellBack(Fallback::CoverMoving);
    std::vector<QWidget *> over;
    for (const Stacking::Over &o : s.over)
        over.push_back(o.widget);
    if (!coverCurrent(over) && (!splitsAroundMovers(over) || !makeCover(over)))
        return StraightDrawing::fellBack(Fallback::Affected);
    return true;
}

bool StraightArea::coverCurrent(const std::vector<QWidget *> &over) const {
    return !m_coverStale && std::equal(over.begin(), over.end(), m_coverOf.begin(), m_coverOf.end(),
                                       [](QWidget *a, const QPointer<QWidget> &b) { return a == b.data(); });
}

bool StraightArea::changed(const Beat &beat) {
    // Known first, so that the movers over it step on the beat as the area's.
    Stacking stacking;
    const bool straight = drawable(&stacking);
    const std::vector<StepsDrawnAlone *> joined = beat ? beat() : std::vector<StepsDrawnAlone *>();
    std::vector<StepsDrawnAlone *> elsewhere;
    std::vector<StepsDrawnAlone *> othersMovers;
    for (StepsDrawnAlone *steps : joined) {
        if (steps->drawnBy() == this)
            continue; // drawn in its place with the rest of the area
        (steps->drawnBy() ? othersMovers : elsewhere).push_back(steps);
    }
    for (StepsDrawnAlone *steps : othersMovers)
        steps->drawnBy()->moversStepped({steps});
    if (!straight) {
        repaintThroughQt(m_owner->rect());
        for (StepsDrawnAlone *steps : elsewhere)
            steps->drawNow();
        return false;
    }
    draw(m_owner->rect(), elsewhere);
    return true;
}

QPoint StraightArea::placeOf(const QWidget *w) const {
    const QWidget *top = m_owner->window();
    return w->mapTo(top, QPoint()) - m_owner->mapTo(top, QPoint());
}

bool StraightArea::moversStepped(const std::vector<StepsDrawnAlone *> &movers) {
    QRegion part;
    for (StepsDrawnAlone *steps : movers)
        part += steps->takeChanged().translated(placeOf(steps->view()));
    Stacking stacking;
    const bool ok = drawable(&stacking);
    // A mover that moved since the cover was made is drawn at its new place only by Qt.
    const bool placed = ok && std::all_of(m_movers.begin(), m_movers.end(), [this](const Mover &m) {
                            return QRect(placeOf(m.view), m.view->size()) == m.at;
                        });
    if (!ok || !placed) {
        if (ok)
            StraightDrawing::fellBack(Fallback::NotPaintedHere);
        repaintThroughQt(part);
        return false;
    }
    draw(part, {});
    return true;
}

bool StraightArea::splitsAroundMovers(const std::vector<QWidget *> &over) const {
    // Known before any of it is rendered: a cover that cannot be split stays so while an effect
    // lies there (a shadow under the landscape reward), and rendering it for each picture only to
    // throw it away costs more than Qt's repaint.
    for (const StepsDrawnAlone *steps : StepsDrawnAlone::all()) {
        const QWidget *view = steps->view();
        if (!view->isVisible() || !steps->paintsAllOfItsView())
            continue;
        for (const QWidget *w : over) {
            if ((w != view && !w->isAncestorOf(view)) || fadedOutWithin(view, w))
                continue;
            for (const QWidget *c = view;; c = c->parentWidget()) {
                if (hasEffect(c))
                    return false;
                if (c == w)
                    break;
            }
        }
    }
    return true;
}

bool StraightArea::makeCover(const std::vector<QWidget *> &over) {
    const qreal dpr = m_owner->devicePixelRatioF();
    const QSize pixels = (QSizeF(m_owner->size()) * dpr).toSize();
    if (m_scratch.size() != pixels || m_scratch.devicePixelRatio() != dpr) {
        m_scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_scratch.setDevicePixelRatio(dpr);
    }
    forgetMovers();
    m_layers.clear();
    m_coverOf.clear();
    m_coverSplits = true;
    m_makingCover = true;
    startLayer();
    for (QWidget *w : over) {
        coverDown(w, m_owner->rect());
        m_coverOf.emplace_back(w);
    }
    endLayer();
    m_makingCover = false;
    m_coverStale = false;
    if (!m_coverSplits) {
        forgetMovers();
        m_coverStale = true;
    }
    return m_coverSplits;
}

void StraightArea::startLayer() {
    m_scratch.fill(Qt::transparent);
}

void StraightArea::endLayer() {
    Layer layer;
    layer.area = paintedTiles(m_scratch, m_scratch.devicePixelRatio());
    if (!layer.area.isEmpty()) {
        // Kept only where it holds paint.
        const QRect bounds = layer.area.boundingRect();
        const qreal dpr = m_scratch.devicePixelRatio();
        layer.at = bounds.topLeft();
        layer.picture = m_scratch.copy(QRectF(QPointF(bounds.topLeft()) * dpr, QSizeF(bounds.size()) * dpr)
                                           .toAlignedRect()
                                           .intersected(m_scratch.rect()));
        layer.picture.setDevicePixelRatio(dpr);
    }
    m_layers.push_back(std::move(layer));
}

// Whether a mover of the window lies inside `w` (not `w` itself).
bool StraightArea::holdsMover(const QWidget *w) const {
    for (const StepsDrawnAlone *steps : StepsDrawnAlone::all())
        if (steps->view() != w && steps->view()->isVisible() && w->isAncestorOf(steps->view()) &&
            !fadedOutWithin(steps->view(), w))
            return true;
    return false;
}

void StraightArea::coverDown(QWidget *w, const QRect &clip) {
    if (!w->isVisible() || w->isWindow() || paintsNothing(w))
        return;
    w->installEventFilter(this);
    const QRect at(placeOf(w), w->size());
    const QRect inside = clip & at;
    StepsDrawnAlone *steps = StepsDrawnAlone::of(w);
    if (steps && steps->paintsAllOfItsView()) {
        // A mover: drawn at its look of the moment between what lies under it and over it.
        if (hasEffect(w))
            m_coverSplits = false;
        endLayer();
        m_movers.push_back({w, steps, at, inside});
        steps->setDrawnBy(this);
        startLayer();
        return;
    }
    if (!holdsMover(w)) {
        watch(w);
        renderInto(w, at, inside, true);
        return;
    }
    // It holds a mover: itself first, then its children in order, each in its layer.
    if (hasEffect(w))
        m_coverSplits = false;
    renderInto(w, at, inside, false);
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child))
            coverDown(cw, inside);
}

void StraightArea::renderInto(QWidget *w, const QRect &at, const QRect &inside, bool children) {
    if (inside.isEmpty())
        return;
    QWidget::RenderFlags flags;
    if (children)
        flags |= QWidget::DrawChildren;
    // Drawn as Qt paints it in the window: its own background only when it fills one.
    if (w->autoFillBackground())
        flags |= QWidget::DrawWindowBackground;
    QPainter painter(&m_scratch);
    w->render(&painter, at.topLeft(), QRegion(inside.translated(-at.topLeft())), flags);
}

void StraightArea::draw(const QRegion &part, const std::vector<StepsDrawnAlone *> &elsewhere) {
    QWidget *top = m_owner->window();
    const QPoint offset = m_owner->mapTo(top, QPoint());
    const QRegion area = (part & m_owner->visibleRegion()).translated(offset);
    QRegion sent = area;
    std::vector<DrawTicket *> tickets{&m_ticket};
    for (StepsDrawnAlone *steps : elsewhere) {
        sent += steps->area();
        tickets.push_back(steps->ticket());
    }
    if (sent.isEmpty())
        return;
    {
        WindowBufferDraw draw(top, sent, std::move(tickets));
        QPaintDevice *device = draw.device();
        // Copies where they can be made, a painter only for the rest.
        std::optional<QPainter> painter;
        m_lastCopied = !area.isEmpty() && copyInto(device, area, offset, part);
        if (!area.isEmpty() && !m_lastCopied) {
            painter.emplace(device);
            painter->save();
            painter->setClipRegion(area);
            painter->translate(offset);
            m_drawOwn(*painter);
            for (size_t i = 0; i < m_layers.size(); ++i) {
                drawLayer(*painter, m_layers[i], part);
                if (i < m_movers.size())
                    drawMover(*painter, m_movers[i], part);
            }
            painter->restore();
        }
        StepsDrawnAlone::drawAllInto(elsewhere, device, painter);
    }
    ++m_drawn;
}

void StraightArea::drawLayer(QPainter &painter, const Layer &layer, const QRegion &part) const {
    if (layer.picture.isNull())
        return;
    const qreal dpr = layer.picture.devicePixelRatio();
    for (const QRect &r : layer.area &part) {
        const QPointF from = QPointF(r.topLeft() - layer.at) * dpr;
        painter.drawImage(QRectF(r), layer.picture, QRectF(from, QSizeF(r.size()) * dpr));
    }
}

bool StraightArea::copyInto(QPaintDevice *device, const QRegion &area, QPoint offset,
                            const QRegion &part) const {
    if (!m_copyOwn || !m_movers.empty() || area.isEmpty() || device->devType() != QInternal::Image)
        return false;
    QImage &buffer = *static_cast<QImage *>(device);
    const int dpr = qRound(buffer.devicePixelRatio());
    if ((buffer.format() != QImage::Format_RGB32 && buffer.format() != QImage::Format_ARGB32_Premultiplied) ||
        dpr < 1 || dpr != buffer.devicePixelRatio())
        return false;
    for (const Layer &layer : m_layers)
        if (!layer.picture.isNull() && (layer.picture.format() != QImage::Format_ARGB32_Premultiplied ||
                                        layer.picture.devicePixelRatio() != dpr))
            return false;
    const auto pixelsOf = [dpr](const QRect &r) { return QRect(r.topLeft() * dpr, r.size() * dpr); };
    QRegion pixels;
    for (const QRect &r : area)
        pixels += pixelsOf(r) & buffer.rect();
    if (!m_copyOwn(buffer, offset * dpr, pixels))
        return false;
    blendLayers(buffer, m_layers, dpr, offset, area.translated(-offset) & part);
    StraightDrawing::countCopied();
    return true;
}

void StraightArea::blendLayers(QImage &buffer, const std::vector<Layer> &layers, int dpr, QPoint offset,
                               const QRegion &shown) {
    // Over it, the cover where it holds paint: each pixel as the painter's source-over blend
    // of premultiplied pixels makes it, to the bit.
    for (const Layer &layer : layers) {
        if (layer.picture.isNull())
            continue;
        for (const QRect &r : layer.area &shown) {
            const QRect from = QRect((r.topLeft() - layer.at) * dpr, r.size() * dpr) & layer.picture.rect();
            const QPoint to = (r.topLeft() + offset) * dpr;
            for (int y = 0; y < from.height(); ++y) {
                const auto *s =
                    reinterpret_cast<const QRgb *>(layer.picture.constScanLine(from.y() + y)) + from.x();
                auto *d = reinterpret_cast<QRgb *>(buffer.scanLine(to.y() + y)) + to.x();
                for (int x = 0; x < from.width(); ++x)
                    d[x] = blendOver(s[x], d[x]);
            }
        }
    }
}

std::function<void(QImage &buffer)> StraightArea::coverBlend() const {
    if (!m_lastCopied)
        return {};
    return [layers = m_layers, whole = QRegion(m_owner->rect()), dpr = qRound(m_owner->devicePixelRatioF())](
               QImage &buffer) { blendLayers(buffer, layers, dpr, QPoint(), whole); };
}

void StraightArea::repaintWhole() {
    m_ticket.drop();
    repaintThroughQt(m_owner->rect());
}

void StraightArea::drawMover(QPainter &painter, const Mover &mover, const QRegion &part) const {
    const QRegion shown = part & mover.clip;
    if (shown.isEmpty() || !mover.view->isVisible())
        return;
    painter.save();
    painter.setClipRegion(shown, Qt::IntersectClip);
    painter.translate(mover.at.topLeft());
    mover.steps->drawnWithArea(painter);
    painter.restore();
}

} // namespace ui
