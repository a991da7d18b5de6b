/*
 * Lays a widget over its superview, draws the sprite views on it and splits touches between them
 * and what lies beneath. A parent change, a resize of the watched superview and a posted request
 * all end in layoutSubviews(). A change to the list of sprite views becomes a step of the changed
 * area, which m_steps draws through paintSprites(). A press settles who owns the touch, and the
 * move and release that follow keep to that choice.
 */
#include "player/barrage/BarrageCanvas.h"

#include "player/barrage/BarrageSpriteView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

BarrageCanvas::BarrageCanvas(QWidget *parent)
    : QWidget(parent), m_steps(this, [this](QPainter &p) { paintSprites(p, devicePixelRatioF()); }) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, m_masked);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // A parent passed to the constructor is set before this class's event() can be reached, so the
    // work of a parent change is done by hand here.
    if (parent)
        didMoveToSuperview();
}

BarrageCanvas::~BarrageCanvas() = default;

void BarrageCanvas::setMargin(const QMarginsF &margin) {
    if (margin == m_margin)
        return;
    m_margin = margin;
    setNeedsLayout();
}

void BarrageCanvas::setMasked(bool masked) {
    m_masked = masked;
    setAttribute(Qt::WA_TransparentForMouseEvents, masked);
}

// Several requests before the event loop runs end in one layout: the flag stays up from the first
// post until event() takes the request.
void BarrageCanvas::setNeedsLayout() {
    if (m_layoutPosted)
        return;
    m_layoutPosted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

// The filter sits on one superview at a time, so the old one is released first. With no new
// parent, layoutSubviews() returns at once and the geometry stays as it was.
void BarrageCanvas::didMoveToSuperview() {
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
    // Qt hides a widget that changes parent; a view added to a visible superview shows, unless
    // its owner hid it on purpose.
    if (m_watchedParent && m_watchedParent->isVisible() && !testAttribute(Qt::WA_WState_ExplicitShowHide))
        show();
    setNeedsLayout();
    layoutSubviews();
}

void BarrageCanvas::layoutSubviews() {
    const QWidget *superview = parentWidget();
    if (!superview)
        return;
    const QRect superBounds = superview->rect();
    if (geometry() == superBounds)
        return;
    // A superview smaller than the margins gives an empty canvas, never a negative size.
    const qreal x = superBounds.x() + m_margin.left();
    // For a superview of 800 x 450 and a top margin of 40 alone, the canvas lands at (0, 40) with
    // a size of 800 x 410.
    const qreal y = superBounds.y() + m_margin.top();
    const qreal w = qMax<qreal>(0, superBounds.width() - (m_margin.left() + m_margin.right()));
    const qreal h = qMax<qreal>(0, superBounds.height() - (m_margin.top() + m_margin.bottom()));
    setGeometry(QRectF(x, y, w, h).toRect());
}

bool BarrageCanvas::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // Lowered before the layout, so that a request made during it can post a new event.
        m_layoutPosted = false;
        layoutSubviews();
        return true;
    case QEvent::ParentChange:
        didMoveToSuperview();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool BarrageCanvas::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        layoutSubviews();
    return QWidget::eventFilter(watched, event);
}

// The index is a place in the painting order and is clamped: with three views, -1 puts the view at
// the back and 10 puts it in front.
void BarrageCanvas::insertSpriteView(const std::shared_ptr<BarrageSpriteView> &view, qsizetype index) {
    if (!view)
        return;
    m_views.insert(std::clamp<qsizetype>(index, 0, m_views.size()), view);
    spritesChanged(view->paintedRect().toAlignedRect());
}

void BarrageCanvas::removeSpriteView(const std::shared_ptr<BarrageSpriteView> &view) {
    // Only a view that was in the list causes a redraw, and the area is where it was painted, so
    // that its last picture is wiped.
    if (m_views.removeOne(view))
        spritesChanged(view->paintedRect().toAlignedRect());
}

void BarrageCanvas::removeAllSpriteViews() {
    m_views.clear();
    spritesChanged(rect());
}

// Clipped to the canvas first; a change wholly outside it costs no step.
void BarrageCanvas::spritesChanged(const QRect &area) {
    const QRect part = area & rect();
    if (!part.isEmpty())
        m_steps.step(part);
}

BarrageSpriteView *BarrageCanvas::hitTest(const QPointF &point) const {
    if (m_masked)
        return nullptr;
    // Each view is asked in its own coordinates, hence the frame's corner is subtracted. The list
    // is walked from its start, so the first view that accepts the point ends the search.
    for (const auto &view : m_views)
        if (view->hitTest(point - view->frame().topLeft()))
            return view.get();
    return nullptr;
}

void BarrageCanvas::paintSprites(QPainter &painter, qreal dpr) const {
    // Comments waiting just beyond an edge cost nothing; the rest are clipped by the painter.
    const QRectF visible = bounds();
    for (const auto &view : m_views)
        if (view->paintedRect().intersects(visible))
            view->paint(painter, dpr);
}

void BarrageCanvas::paintEvent(QPaintEvent *event) {
    m_steps.paint(event);
}

// childAt() skips widgets that are transparent for mouse events, so the canvas makes itself
// transparent for the length of the lookup and then returns to what m_masked asks for. Where no
// child lies at the point, the window itself takes the touch.
QWidget *BarrageCanvas::widgetBeneath(const QPointF &point) {
    QWidget *top = window();
    if (top == this)
        return nullptr;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *beneath = top->childAt(mapTo(top, point.toPoint()));
    setAttribute(Qt::WA_TransparentForMouseEvents, m_masked);
    if (!beneath)
        beneath = top;
    return beneath == this ? nullptr : beneath;
}

void BarrageCanvas::forward(QMouseEvent *event) {
    // Without a target, perhaps because it was deleted since the press, the event is ignored and
    // Qt may offer it to the parent.
    if (!m_forwardTarget) {
        event->ignore();
        return;
    }
    // The target expects positions in its own coordinates, so the event is rebuilt from the global
    // position; buttons and modifiers carry over.
    QMouseEvent copy(event->type(), m_forwardTarget->mapFromGlobal(event->globalPosition()),
                     event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers());
    QCoreApplication::sendEvent(m_forwardTarget, &copy);
}

void BarrageCanvas::mousePressEvent(QMouseEvent *event) {
    m_forwardTarget = nullptr;
    m_pressedView.reset();
    if (BarrageSpriteView *hit = hitTest(event->position())) {
        // hitTest() gives a bare pointer. The shared one is looked up so that m_pressedView can
        // notice if the view goes away before the release.
        for (const auto &view : m_views)
            if (view.get() == hit)
                m_pressedView = view;
        event->accept();
        return;
    }
    m_forwardTarget = widgetBeneath(event->position());
    forward(event);
}

void BarrageCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (m_forwardTarget)
        forward(event);
}

void BarrageCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // The lock keeps the view alive while tap() runs. A tap counts only if the release hits the
    // same view as the press; otherwise the touch ends without effect.
    if (auto pressed = m_pressedView.lock()) {
        m_pressedView.reset();
        if (hitTest(event->position()) == pressed.get())
            pressed->tap();
        return;
    }
    forward(event);
    m_forwardTarget = nullptr;
}
