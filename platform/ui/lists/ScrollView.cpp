/*
 * Scrolls a content view by moving its frame to minus the offset, driven by mouse drags, the wheel
 * and timed animations. An application-wide event filter sees mouse events first, picks the scroll
 * view for a press once it has moved far enough, and calls beginDrag(), moveDrag() and endDrag()
 * in that order. Letting go turns the measured speed into a motion, which stepMotion() works out
 * from the clock until both axes rest. Drags, wheel steps, frames and jumps all end in
 * applyOffset(), which stores the offset and tells the listeners. Taps take a separate path
 * through the mouse handlers.
 */
#include "platform/ui/lists/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/PlatformLogging.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

namespace ui {

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kAnimationSeconds = 0.3;
constexpr double kPagingSeconds = 0.3;
constexpr double kSpringTau = 0.08;     // the spring back from an edge settles in about 0.6 s
constexpr double kVelocityWindow = 0.1; // seconds of finger movement that give the release speed
constexpr qreal kFlickMinimum = 30;     // points per second below which a release just stops
constexpr qreal kPagingFlick = 300;     // points per second that turn to the next page
constexpr qreal kMaxVelocity = 8000;    // points per second
constexpr qreal kWheelStep = 48;        // points per wheel notch
// This long without a wheel step counts as the end of wheel scrolling: isUserScrolling() stops
// reporting it and a pager settles on a page.
constexpr double kWheelIdleSeconds = 0.25;
const QString kFrameCall = QStringLiteral("scroll-frame");
const QString kWheelCall = QStringLiteral("wheel-snap");

double secondsSince(qint64 ns) {
    return double(Clock::monotonicNs() - ns) / 1e9;
}

qreal axisOf(const QPointF &p, int axis) {
    return axis == 0 ? p.x() : p.y();
}

void setAxis(QPointF &p, int axis, qreal v) {
    if (axis == 0)
        p.setX(v);
    else
        p.setY(v);
}

qreal sizeAxis(const QSizeF &s, int axis) {
    return axis == 0 ? s.width() : s.height();
}

// How far the view follows a finger pulling `d` points past an edge: less and less, never more than
// the view's own size, as the phone's rubber band.
qreal stretch(qreal d, qreal dim) {
    if (dim <= 0 || d <= 0)
        return 0;
    // With a dim of 500, a pull of 100 gives (1 - 1 / 1.11) * 500, about 49.5 points. The first
    // points of a pull show at 0.55 of their length, later ones at less.
    return (1.0 - 1.0 / (d * 0.55 / dim + 1.0)) * dim;
}

// The inverse of stretch(): 49.5 points in a view of 500 give back a pull of about 100.
// beginDrag() needs it to take hold of a stretched view without a jump.
qreal unstretch(qreal s, qreal dim) {
    if (dim <= 0 || s <= 0)
        return 0;
    // The cap keeps the divisor below away from zero when the stretch reaches or passes the view's
    // size.
    const qreal k = std::min<qreal>(s / dim, 0.99);
    return dim * (1.0 / (1.0 - k) - 1.0) / 0.55;
}

} // namespace

// One tracker for every scroll view: it sees each mouse press before the widget under it, and decides
// when a press has become a drag and of which scroll view. See the class comment in ScrollView.h.
class ScrollPressTracker : public QObject {
public:
    static ScrollPressTracker &instance() {
        static auto *t = [] {
            // Made with the first scroll view and kept from then on; qApp must exist by that time
            // for the filter to be installed.
            auto *tracker = new ScrollPressTracker;
            qApp->installEventFilter(tracker);
            return tracker;
        }();
        return *t;
    }

protected:
    // Returning true keeps the event from the widget, false lets it go on as usual. The filter
    // hears the events of the whole application, so it drops other event types first.
    bool eventFilter(QObject *obj, QEvent *e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return false;
        // The release that cancelPress() sends must pass untouched, or release() would take it for
        // the real end of the press. The widget test has to come before the cast below, because
        // windows that are not widgets get mouse events too.
        if (m_sendingCancel || !obj->isWidgetType())
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        auto *w = static_cast<QWidget *>(obj);
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(w, me);
        case QEvent::MouseMove:
            return move(w, me);
        default:
            return release(w, me);
        }
    }

private:
    bool press(QWidget *w, QMouseEvent *me) {
        if (m_active) {
            // The same press on its way up to the parents, a second button or a double click...
            const bool samePress =
                me->timestamp() == m_pressTimestamp && me->globalPosition() == m_pressGlobal && m_target;
            if (samePress || me->type() != QEvent::MouseButtonPress || me->button() != Qt::LeftButton)
                return m_claimed || m_stopper;
            // ...or a new press after a release that never came here: the old one ends.
            if (m_claimed)
                finishClaimed(m_lastGlobal);
            else
                reset();
        }
        if (me->button() != Qt::LeftButton || me->type() != QEvent::MouseButtonPress)
            return false;
        // Collects the scroll views around the pressed widget, innermost first. It stops at the
        // window, so a press in a dialog cannot drag a list in the window that owns the dialog.
        for (QWidget *p = w; p; p = p->parentWidget()) {
            if (auto *sv = qobject_cast<ScrollView *>(p))
                m_chain.push_back(sv);
            if (p->isWindow())
                break;
        }
        if (m_chain.empty())
            return false;
        m_active = true;
        m_target = w;
        m_pressGlobal = m_lastGlobal = me->globalPosition();
        m_pressTimestamp = me->timestamp();
        m_pressNs = Clock::monotonicNs();
        for (const auto &sv : m_chain) {
            sv->m_tracking = true;
            if (sv->m_motion != ScrollView::Motion::None) {
                // A press on a moving list stops it and is not a tap on what lies under it.
                sv->stopScrolling();
                m_stopped.push_back(sv);
            }
        }
        m_stopper = !m_stopped.empty();
        return m_stopper;
    }

    bool move(QWidget *w, QMouseEvent *me) {
        if (!m_active)
            return false;
        if (m_claimed) {
            // A move without the left button means the release was missed, so the drag ends here
            // as though it had come.
            if (!(me->buttons() & Qt::LeftButton)) {
                finishClaimed(me->globalPosition());
                return true;
            }
            m_lastGlobal = me->globalPosition();
            m_claimed->moveDrag(m_lastGlobal);
            return true;
        }
        if (!m_target) {
            endUnclaimed();
            return false;
        }
        if (w != m_target)
            return m_stopper; // the same move on its way to the parents
        if (!(me->buttons() & Qt::LeftButton)) {
            endUnclaimed();
            return false;
        }
        if (m_beyondSlop)
            return m_stopper;
        const QPointF d = me->globalPosition() - m_pressGlobal;
        if (std::hypot(d.x(), d.y()) <= ScrollView::kDragSlop)
            return m_stopper;
        m_beyondSlop = true;
        // The direction is judged once, when the press leaves the slop: 12 points across and 5
        // down is a horizontal drag, and equal distances count as vertical.
        const bool horizontal = std::abs(d.x()) > std::abs(d.y());
        ScrollView *claimant = nullptr;
        // The innermost scroll view able to move in that direction wins, so a vertical drag inside
        // a sideways pager goes on to the list around it.
        for (const auto &sv : m_chain) {
            if (sv && (horizontal ? sv->canScrollHorizontally() : sv->canScrollVertically())) {
                claimant = sv;
                break;
            }
        }
        // Taps end on the whole chain even when no view can scroll that way, since a press that
        // left the slop is no longer a tap.
        for (const auto &sv : m_chain)
            if (sv)
                sv->cancelTap();
        if (!claimant)
            return m_stopper;
        m_claimed = claimant;
        // A press that stopped a moving list was swallowed in press(), so the widget under it has
        // no press to be cancelled.
        if (!m_stopper)
            cancelPress();
        // The drag begins at the place and time of the press, not of this move, so the content
        // also covers the distance spent inside the slop and stays under the finger.
        claimant->beginDrag(m_pressGlobal, m_pressNs);
        claimant->moveDrag(me->globalPosition());
        return true;
    }

    bool release(QWidget *w, QMouseEvent *me) {
        if (!m_active || me->button() != Qt::LeftButton)
            return m_active && (m_claimed || m_stopper);
        if (m_claimed) {
            finishClaimed(me->globalPosition());
            return true;
        }
        if (m_target && w != m_target)
            return m_stopper;
        // Both are copied because endUnclaimed() clears them. The lists this press stopped are
        // then asked to settle, as one may have been caught past an edge or between two pages.
        const bool stopper = m_stopper;
        const auto stopped = m_stopped;
        endUnclaimed();
        for (const auto &sv : stopped)
            if (sv)
                sv->settleAfterStop();
        return stopper;
    }

    // The widget under the press hears that its press ended away from it, so a button does not click.
    void cancelPress() {
        QWidget *target = m_target;
        if (!target)
            return;
        const QPointF far(-1e6, -1e6);
        QMouseEvent cancel(QEvent::MouseButtonRelease, far, target->mapToGlobal(far), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
        m_sendingCancel = true;
        QCoreApplication::sendEvent(target, &cancel);
        m_sendingCancel = false;
    }

    void finishClaimed(const QPointF &global) {
        // The pointer is copied and the tracker reset before endDrag(), which runs delegates and
        // signal handlers; whatever they do meets a tracker ready for the next press.
        QPointer<ScrollView> sv = m_claimed;
        reset();
        if (sv)
            sv->endDrag(global);
    }

    void endUnclaimed() { reset(); }

    void reset() {
        for (const auto &sv : m_chain)
            if (sv)
                sv->m_tracking = false;
        m_chain.clear();
        m_stopped.clear();
        m_active = m_stopper = m_beyondSlop = false;
        m_target = nullptr;
        m_claimed = nullptr;
    }

    // m_active lasts from an accepted press to its end. m_stopper marks a press that stopped a
    // moving list and is kept from the widgets, and m_beyondSlop that the direction has been
    // judged, so a drag without a claimant is not tried again.
    bool m_active = false, m_stopper = false, m_beyondSlop = false, m_sendingCancel = false;
    // Widgets may be deleted while the button is down; these pointers then turn null instead of
    // dangling, and a null m_target makes move() give up an unclaimed press.
    QPointer<QWidget> m_target;
    QPointer<ScrollView> m_claimed;
    QPointF m_pressGlobal, m_lastGlobal;
    quint64 m_pressTimestamp = 0;
    qint64 m_pressNs = 0;
    std::vector<QPointer<ScrollView>> m_chain; // innermost first
    std::vector<QPointer<ScrollView>> m_stopped;
};

// --- motion -------------------------------------------------------------------------------------

qreal ScrollView::AxisMotion::value(double t, bool *done) const {
    // The position depends on elapsed time alone, so a late frame lands further along instead of
    // slowing the motion down. Once done, the exact end is returned and not a value close to it.
    t = std::max(0.0, t);
    switch (mode) {
    case Rest:
        *done = true;
        return to;
    case EaseInOut:
    case EaseOut: {
        // A duration of zero counts as finished at once, which also avoids dividing by it.
        const double k = duration > 0 ? std::clamp(t / duration, 0.0, 1.0) : 1.0;
        double e;
        if (mode == EaseOut) {
            e = 1 - std::pow(1 - k, 3);
        } else {
            // At k = 0.25 the first half gives 4 * 0.0156 = 0.0625, so a move of 200 points has
            // covered 12.5; both halves meet at 0.5.
            e = k < 0.5 ? 4 * k * k * k : 1 - std::pow(-2 * k + 2, 3) / 2;
        }
        *done = k >= 1;
        return *done ? to : from + (to - from) * e;
    }
    case Decay: {
        // The distance left shrinks by the factor e every tau seconds and never quite reaches
        // zero, so less than half a point counts as arrived.
        const qreal x = from + (to - from) * (1 - std::exp(-t / tau));
        *done = std::abs(to - x) < 0.5;
        return *done ? to : x;
    }
    case Spring: {
        const qreal d0 = from - to;
        // A critically damped spring, which starts at from with speed v0 and does not oscillate.
        // Released at rest 40 points out with tau 0.08, it is still 80 / e, about 29 points, out
        // after 0.08 s. Being near the end is not enough to finish, as it may be passing through
        // at speed; three seconds is the upper limit.
        const qreal x = to + (d0 + (v0 + d0 / tau) * t) * std::exp(-t / tau);
        *done = (t > 0 && std::abs(x - to) < 0.5 && std::abs(speed(t)) < 20) || t > 3;
        return *done ? to : x;
    }
    }
    *done = true;
    return to;
}

// The time derivative of value() for a decay and a spring. stepMotion() uses it to hand a flick's
// speed over to the bounce, and value() to see whether a spring has calmed down.
qreal ScrollView::AxisMotion::speed(double t) const {
    switch (mode) {
    case Decay:
        return (to - from) / tau * std::exp(-t / tau);
    case Spring: {
        const qreal d0 = from - to;
        return std::exp(-t / tau) * (v0 - (v0 + d0 / tau) * t / tau);
    }
    default:
        return 0;
    }
}

// --- the view ------------------------------------------------------------------------------------

ScrollView::ScrollView(QWidget *parent) : View(parent) {
    init();
}

ScrollView::ScrollView(const QRectF &frame, QWidget *parent) : View(frame, parent) {
    init();
}

ScrollView::~ScrollView() = default;

void ScrollView::init() {
    // Installs the mouse filter before this view can receive its first press.
    ScrollPressTracker::instance();
    m_content = new View(this);
    m_content->setObjectName(QStringLiteral("contentView"));
    m_content->setAttribute(Qt::WA_StaticContents);
    layoutContentView();
}

void ScrollView::setContentSize(const QSizeF &size) {
    // Negative, infinite and NaN lengths become 0, so the offset limits worked out from the size
    // stay finite.
    const QSizeF clean(std::isfinite(size.width()) ? std::max<qreal>(0, size.width()) : 0,
                       std::isfinite(size.height()) ? std::max<qreal>(0, size.height()) : 0);
    if (clean != size)
        qCWarning(lcPlatform, "ScrollView: content size %gx%g is not a size; using %gx%g", size.width(),
                  size.height(), clean.width(), clean.height());
    if (clean == m_contentSize)
        return;
    m_contentSize = clean;
    layoutContentView();
    emit contentSizeChanged();
}

void ScrollView::setContentInset(const QMarginsF &inset) {
    // Only the scroll limits move here and the offset stays, which is why RefreshHeader scrolls
    // back by itself after taking its inset away.
    if (inset == m_inset)
        return;
    m_inset = inset;
    emit contentInsetChanged();
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated) {
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y())) {
        qCWarning(lcPlatform, "ScrollView: content offset is not a number; ignored");
        return;
    }
    // An animated call to the present offset also takes this path, so it sends no
    // didEndScrollingAnimation().
    if (!animated || offset == m_offset) {
        stopScrolling();
        if (m_dragging)
            m_dragStartOffset += offset - m_offset; // a drag in progress carries on from the new place
        applyOffset(offset);
        return;
    }
    AxisMotion x, y;
    x.mode = y.mode = AxisMotion::EaseInOut;
    x.duration = y.duration = kAnimationSeconds;
    x.from = m_offset.x();
    y.from = m_offset.y();
    x.to = offset.x();
    y.to = offset.y();
    startMotion(Motion::Animating, x, y);
}

void ScrollView::shiftContentOffset(const QPointF &delta) {
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y()) || delta.isNull())
        return;
    // Moves the start of a drag and both ends of a running motion along with the offset, so
    // neither is interrupted. A motion from 0 to 300 that stands at 120 becomes, after a shift of
    // 50, one from 50 to 350 standing at 170.
    m_dragStartOffset += delta;
    if (m_motion != Motion::None) {
        for (int a = 0; a < 2; ++a) {
            m_axis[a].from += axisOf(delta, a);
            m_axis[a].to += axisOf(delta, a);
        }
    }
    applyOffset(m_offset + delta);
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated) {
    QPointF target = m_offset;
    const QSizeF size = bounds().size();
    for (int a = 0; a < 2; ++a) {
        // Scrolls as little as possible. In a view 100 high at offset 0, a rect from 150 to 180
        // gives 180 - 100 = 80, its end at the lower edge. A rect larger than the view shows its
        // beginning instead.
        const qreal lo = axisOf(rect.topLeft(), a), hi = axisOf(rect.bottomRight(), a);
        const qreal start = axisOf(m_offset, a), dim = sizeAxis(size, a);
        if (lo < start || hi - lo > dim)
            setAxis(target, a, lo);
        else if (hi > start + dim)
            setAxis(target, a, hi - dim);
    }
    setContentOffset(clampedOffset(target), animated);
}

QPointF ScrollView::minimumContentOffset() const {
    return {-m_inset.left(), -m_inset.top()};
}

QPointF ScrollView::maximumContentOffset() const {
    const QSizeF size = bounds().size();
    const QPointF lo = minimumContentOffset();
    // Content 1000 high with a bottom inset of 20 in a view of 600 ends at offset 420. For content
    // shorter than the view the result would fall below the minimum, so it is raised to it;
    // std::clamp() needs the limits in order.
    return {std::max(lo.x(), m_contentSize.width() + m_inset.right() - size.width()),
            std::max(lo.y(), m_contentSize.height() + m_inset.bottom() - size.height())};
}

QPointF ScrollView::clampedOffset(const QPointF &offset) const {
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x(), lo.x(), hi.x()), std::clamp(offset.y(), lo.y(), hi.y())};
}

bool ScrollView::canScrollHorizontally() const {
    // The half point keeps rounding differences from making fitted content scrollable. With
    // always-bounce set, even short content takes a drag.
    return m_scrollEnabled && (m_alwaysBounceH || m_contentSize.width() + m_inset.left() + m_inset.right() >
                                                      bounds().width() + 0.5);
}

bool ScrollView::canScrollVertically() const {
    return m_scrollEnabled && (m_alwaysBounceV || m_contentSize.height() + m_inset.top() + m_inset.bottom() >
                                                      bounds().height() + 0.5);
}

bool ScrollView::isUserScrolling() const {
    // An animated setContentOffset() does not count as the user's scrolling. A zero m_lastWheelNs
    // means that the wheel has not been used yet.
    return m_dragging || m_motion == Motion::Decelerating ||
           (m_lastWheelNs != 0 && secondsSince(m_lastWheelNs) < kWheelIdleSeconds);
}

void ScrollView::stopScrolling() {
    if (m_motion == Motion::None)
        return;
    // Stops silently: the delegate calls and signals for the end of a motion come from
    // finishMotion() and are not sent here.
    m_motion = Motion::None;
    DelayedCalls::cancel(this, kFrameCall);
}

void ScrollView::layoutSubviews() {
    layoutContentView();
    boundsSizeChanged();
}

void ScrollView::layoutContentView() {
    // At least as large as the view, so that subviews placed in the visible area are never cut off
    // when the content size is left smaller; never larger than a widget may be.
    constexpr qreal kMax = QWIDGETSIZE_MAX;
    const QSizeF size = bounds().size();
    const QSizeF content(std::min(kMax, std::max(m_contentSize.width(), size.width())),
                         std::min(kMax, std::max(m_contentSize.height(), size.height())));
    // An offset of 120 puts the content's top 120 points above the view's own top.
    ui::setFrame(m_content, QRectF(-m_offset, content));
}

void ScrollView::applyOffset(const QPointF &offset) {
    // Exact, not QPointF's fuzzy ==: an animation whose last frame but one came a hair short of
    // its end (a late frame) must still land on the end, or a pager would rest a hair before a page.
    if (offset.x() == m_offset.x() && offset.y() == m_offset.y())
        return;
    // The offset and the content's frame are both up to date before anyone is told, so listeners
    // that read them, such as RefreshControl, see the new place.
    m_offset = offset;
    layoutContentView();
    contentOffsetChanged();
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
    emit didScroll();
}

// --- dragging ------------------------------------------------------------------------------------

void ScrollView::beginDrag(const QPointF &globalPos, qint64 pressNs) {
    stopScrolling();
    m_dragging = true;
    m_dragStartGlobal = globalPos;
    // A drag that starts while the view is stretched past an edge goes on from the same stretch.
    const QPointF clamped = clampedOffset(m_offset);
    m_dragStartOffset = clamped + unstretched(m_offset - clamped);
    m_samples.clear();
    // The press is the first sample, so even a flick with a single move has two points to measure
    // its speed from.
    m_samples.push_back({pressNs, globalPos});
    if (m_delegate)
        m_delegate->scrollViewWillBeginDragging(this);
    emit willBeginDragging();
}

void ScrollView::moveDrag(const QPointF &globalPos) {
    if (!m_dragging)
        return;
    const QPointF d = globalPos - m_dragStartGlobal;
    // Works with the raw finger distance and stretches only the result; stretching an already
    // stretched offset would add up from move to move. An axis that cannot scroll keeps its start
    // value.
    QPointF proposed = m_dragStartOffset;
    if (canScrollHorizontally())
        proposed.setX(m_dragStartOffset.x() - d.x());
    if (canScrollVertically())
        proposed.setY(m_dragStartOffset.y() - d.y());
    const qint64 now = Clock::monotonicNs();
    m_samples.push_back({now, globalPos});
    // The last two samples are kept whatever their age. When a finger rests before lifting, these
    // are its last move and the release at the same place, which gives a speed of zero.
    while (m_samples.size() > 2 && double(now - m_samples.front().ns) / 1e9 > kVelocityWindow)
        m_samples.erase(m_samples.begin());
    applyOffset(rubberBanded(proposed));
}

void ScrollView::endDrag(const QPointF &globalPos) {
    if (!m_dragging)
        return;
    // moveDrag() works only while m_dragging is set, so the last position goes in first. The flag
    // is cleared before the listeners run, so that an offset they set is not taken for part of a
    // drag.
    moveDrag(globalPos);
    m_dragging = false;
    const QPointF v = dragVelocity();
    QPointF target = m_offset;
    if (m_paging) {
        target = pagedTarget(v);
    } else {
        const QPointF clamped = clampedOffset(m_offset);
        // Only a release within the limits can flick; past an edge the target does not matter,
        // because releaseAxis() springs back to the edge.
        if (clamped == m_offset) {
            if (std::abs(v.x()) > kFlickMinimum)
                target.setX(m_offset.x() + v.x() * m_decelerationTau);
            if (std::abs(v.y()) > kFlickMinimum)
                target.setY(m_offset.y() + v.y() * m_decelerationTau);
            // The delegate gets a pointer to the target and may move the landing place, for
            // example to a row's edge; the value it leaves is the one used below.
            if (m_delegate)
                m_delegate->scrollViewWillEndDragging(this, v, &target);
        }
    }
    const bool outside = clampedOffset(m_offset) != m_offset;
    const bool willDecelerate =
        outside || std::abs(target.x() - m_offset.x()) >= 0.5 || std::abs(target.y() - m_offset.y()) >= 0.5;
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(this, willDecelerate);
    emit didEndDragging(willDecelerate);
    if (!willDecelerate || m_dragging)
        return;
    if (m_paging)
        target = pagedTarget(v); // the listeners may have changed the insets
    startRelease(v, target);
}

void ScrollView::settleAfterStop() {
    if (m_dragging || m_motion != Motion::None)
        return;
    // pagedTarget() allows one page either way from the drag's start. Without this line an earlier
    // drag's start would hold the pager to pages around a place it has left.
    m_dragStartOffset = m_offset;
    // With no speed the nearest page is chosen; a view without paging has only an edge to return
    // to.
    const QPointF target = m_paging ? pagedTarget({}) : m_offset;
    if (clampedOffset(m_offset) != m_offset || std::abs(target.x() - m_offset.x()) >= 0.5 ||
        std::abs(target.y() - m_offset.y()) >= 0.5)
        startRelease({}, target);
}

QPointF ScrollView::dragVelocity() const {
    if (m_samples.size() < 2)
        return {};
    const Sample &first = m_samples.front(), &last = m_samples.back();
    const double dt = double(last.ns - first.ns) / 1e9;
    // A finger that stopped before lifting, or moves too close in time to measure, flicks nothing.
    if (dt < 0.004 || double(Clock::monotonicNs() - last.ns) / 1e9 > kVelocityWindow)
        return {};
    // The offset runs against the finger: a finger moving up 50 points in 0.05 s gives a speed of
    // +1000 points per second.
    QPointF v = -(last.pos - first.pos) / dt;
    if (!canScrollHorizontally())
        v.setX(0);
    if (!canScrollVertically())
        v.setY(0);
    return {std::clamp(v.x(), -kMaxVelocity, kMaxVelocity), std::clamp(v.y(), -kMaxVelocity, kMaxVelocity)};
}

QPointF ScrollView::rubberBanded(const QPointF &offset) const {
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    const QSizeF size = bounds().size();
    QPointF out = offset;
    for (int a = 0; a < 2; ++a) {
        const qreal v = axisOf(offset, a), mn = axisOf(lo, a), mx = axisOf(hi, a), dim = sizeAxis(size, a);
        // Without bounces the view stops dead at the edge, however far the finger goes on.
        if (v < mn)
            setAxis(out, a, m_bounces ? mn - stretch(mn - v, dim) : mn);
        else if (v > mx)
            setAxis(out, a, m_bounces ? mx + stretch(v - mx, dim) : mx);
    }
    return out;
}

QPointF ScrollView::unstretched(const QPointF &overshoot) const {
    const QSizeF size = bounds().size();
    QPointF out;
    for (int a = 0; a < 2; ++a) {
        const qreal s = axisOf(overshoot, a);
        // unstretch() takes only positive lengths, so the sign, which tells the edge, is taken off
        // and put back.
        setAxis(out, a, std::copysign(unstretch(std::abs(s), sizeAxis(size, a)), s));
    }
    return out;
}

QPointF ScrollView::pagedTarget(const QPointF &velocity) const {
    QPointF target = clampedOffset(m_offset);
    const QSizeF size = bounds().size();
    for (int a = 0; a < 2; ++a) {
        const qreal page = sizeAxis(size, a);
        if (page <= 0 || !(a == 0 ? canScrollHorizontally() : canScrollVertically()))
            continue;
        const qreal startPage = std::round(axisOf(m_dragStartOffset, a) / page);
        const qreal pos = axisOf(m_offset, a) / page;
        const qreal v = axisOf(velocity, a);
        // With pages of 320 and an offset of 400, pos is 1.25: a speed of 500 goes on to page 2,
        // -500 back to page 1, and a slow release to the nearest, page 1.
        qreal index = v > kPagingFlick    ? std::ceil(pos)
                      : v < -kPagingFlick ? std::floor(pos)
                                          : std::round(pos);
        // However fast the flick, a drag turns one page at most, counted from the page on which it
        // began.
        index = std::clamp(index, startPage - 1, startPage + 1);
        setAxis(target, a, index * page);
    }
    return clampedOffset(target);
}

ScrollView::AxisMotion ScrollView::releaseAxis(int axis, qreal velocity, qreal target) const {
    AxisMotion m;
    const qreal current = axisOf(m_offset, axis);
    // The limits are read after the didEndDragging() listeners have run. RefreshHeader may just
    // have grown the top inset, so a list let go at -80 with a 54 point header and no other inset
    // springs to -54, where the header stays in view, and not to 0.
    const qreal clamped = axisOf(clampedOffset(m_offset), axis);
    m.from = current;
    m.to = current;
    m.startNs = Clock::monotonicNs();
    if (std::abs(current - clamped) >= 0.5) {
        m.mode = AxisMotion::Spring;
        m.to = clamped;
        m.v0 = velocity;
        m.tau = kSpringTau;
    } else if (std::abs(target - current) < 0.5) {
        m.mode = AxisMotion::Rest;
    } else if (m_paging) {
        m.mode = AxisMotion::EaseOut;
        m.to = target;
        m.duration = kPagingSeconds;
    } else {
        m.mode = AxisMotion::Decay;
        m.to = target;
        const qreal d = target - current;
        // A decay starts at the speed d / tau, so this tau makes it leave at the finger's own
        // speed: 200 points to go at 1000 per second give 0.2 s. When the target lies against the
        // movement, or there was none, a fixed time is used.
        m.tau =
            (velocity != 0 && (d > 0) == (velocity > 0)) ? std::clamp<double>(d / velocity, 0.05, 2.0) : 0.15;
    }
    return m;
}

void ScrollView::startRelease(const QPointF &velocity, const QPointF &target) {
    startMotion(Motion::Decelerating, releaseAxis(0, velocity.x(), target.x()),
                releaseAxis(1, velocity.y(), target.y()));
}

void ScrollView::startMotion(Motion motion, const AxisMotion &x, const AxisMotion &y) {
    stopScrolling();
    m_motion = motion;
    m_axis[0] = x;
    m_axis[1] = y;
    const qint64 now = Clock::monotonicNs();
    // One start time for both axes keeps them in step, so a diagonal animation follows a straight
    // line.
    m_axis[0].startNs = m_axis[1].startNs = now;
    scheduleFrame();
}

void ScrollView::scheduleFrame() {
    DelayedCalls::after(
        this, kFrameSeconds, [this] { stepMotion(); }, kFrameCall);
}

void ScrollView::stepMotion() {
    if (m_motion == Motion::None)
        return;
    const qint64 now = Clock::monotonicNs();
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    bool allDone = true;
    QPointF next;
    for (int a = 0; a < 2; ++a) {
        AxisMotion &m = m_axis[a];
        const double t = double(now - m.startNs) / 1e9;
        bool done = false;
        qreal x = m.value(t, &done);
        // A flick that runs past an edge bounces back from it (or stops at it without bounces).
        const qreal mn = axisOf(lo, a), mx = axisOf(hi, a);
        if (m.mode == AxisMotion::Decay && (x < mn - 0.5 || x > mx + 0.5)) {
            const qreal edge = x < mn ? mn : mx;
            if (m_bounces) {
                // The speed must be read before the decay is overwritten. The spring then starts
                // from the same place at the same speed, and the change of curve does not show.
                const qreal v = m.speed(t);
                m = AxisMotion{};
                m.mode = AxisMotion::Spring;
                m.from = x;
                m.to = edge;
                m.v0 = v;
                m.tau = kSpringTau;
                m.startNs = now;
                done = false;
            } else {
                x = edge;
                m.mode = AxisMotion::Rest;
                m.to = edge;
                done = true;
            }
        }
        setAxis(next, a, x);
        allDone = allDone && done;
    }
    // Both axes go in together, so the listeners hear of one change per frame.
    applyOffset(next);
    if (m_motion == Motion::None)
        return; // a listener stopped or replaced the motion
    if (allDone)
        finishMotion(true);
    else
        scheduleFrame();
}

void ScrollView::finishMotion(bool notify) {
    // The motion is cleared before the listeners hear of its end, so that one of them can start
    // the next motion without its being wiped out here.
    const Motion ended = m_motion;
    m_motion = Motion::None;
    DelayedCalls::cancel(this, kFrameCall);
    if (!notify)
        return;
    if (ended == Motion::Decelerating) {
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(this);
        emit didEndDecelerating();
    } else if (ended == Motion::Animating) {
        if (m_delegate)
            m_delegate->scrollViewDidEndScrollingAnimation(this);
        emit didEndScrollingAnimation();
    }
}

// --- mouse and wheel -----------------------------------------------------------------------------

void ScrollView::cancelTap() {
    if (!m_tapDown)
        return;
    // Clearing the flag first means that a tap which began is either ended or cancelled, not both;
    // a release that still arrives finds nothing to end.
    m_tapDown = false;
    tapCancelled();
}

void ScrollView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    // A control let the press pass (a disabled text field does), but it stays the control's: the
    // view under it takes it for no tap.
    if (controlAt(this, e->position().toPoint()))
        return;
    m_tapDown = true;
    // Taps are given in content coordinates: a press 30 points down a view scrolled by 200 is at
    // 230.
    tapBegan(e->position() + m_offset);
}

void ScrollView::mouseMoveEvent(QMouseEvent *e) {
    e->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    if (!m_tapDown || e->button() != Qt::LeftButton)
        return;
    m_tapDown = false;
    // A release outside the view cancels the tap.
    if (rect().contains(e->position().toPoint()))
        tapEnded(e->position() + m_offset);
    else
        tapCancelled();
}

void ScrollView::wheelEvent(QWheelEvent *e) {
    if (!m_scrollEnabled || m_dragging) {
        e->ignore();
        return;
    }
    QPointF delta = e->pixelDelta();
    // Qt counts 120 units to a wheel notch, so one notch moves 48 points. Devices that report
    // exact pixels are followed as they are.
    if (delta.isNull())
        delta = QPointF(e->angleDelta()) / 120.0 * kWheelStep;
    QPointF target = m_offset;
    if (canScrollHorizontally())
        target.setX(m_offset.x() - delta.x());
    if (canScrollVertically())
        target.setY(m_offset.y() - delta.y());
    // The wheel never stretches past an edge; at an edge the wheel goes on to the view behind.
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    // Taking in the present offset widens the range when the view already lies past an edge: at
    // -10 with a minimum of 0 the wheel can bring it back but not push it further, and it does not
    // snap to the edge.
    target = {std::clamp(target.x(), std::min(lo.x(), m_offset.x()), std::max(hi.x(), m_offset.x())),
              std::clamp(target.y(), std::min(lo.y(), m_offset.y()), std::max(hi.y(), m_offset.y()))};
    if (target == m_offset) {
        e->ignore();
        return;
    }
    e->accept();
    stopScrolling();
    m_lastWheelNs = Clock::monotonicNs();
    applyOffset(target);
    if (m_paging) {
        // Each step restarts the wait, so the pager settles only after the wheel has been still
        // for the whole time.
        DelayedCalls::cancel(this, kWheelCall);
        DelayedCalls::after(
            this, kWheelIdleSeconds, [this] { settleAfterStop(); }, kWheelCall);
    }
}

} // namespace ui
