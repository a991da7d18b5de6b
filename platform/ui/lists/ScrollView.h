#pragma once

#include "platform/ui/views/View.h"

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <algorithm>
#include <vector>

namespace ui {

class ScrollView;

// What a scroll view tells the screen that owns it. Every method has an empty default; a screen
// overrides the ones it needs and sets itself with ScrollView::setDelegate(). The same moments are
// also Qt signals of the scroll view, for helpers (a refresh header) that watch beside the screen.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView *) {}
    virtual void scrollViewWillBeginDragging(ScrollView *) {}
    // Called when the finger lifts, with its speed in points per second; the delegate may change
    // where the scroll comes to rest (not used while paging).
    virtual void scrollViewWillEndDragging(ScrollView *, QPointF /*velocity*/,
                                           QPointF * /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView *, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView *) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *) {}
};

// A view showing a part of a larger content, as the phone's scroll view. The content is
// contentView(): a screen adds its subviews there in content coordinates and sets contentSize();
// contentOffset() is the content point at the view's top-left corner. contentInset() adds room
// around the content (under a navigation bar or tab bar, or for a refresh header), so the offset
// rests at -inset.top at the top.
//
// Mouse: a press that moves more than dragSlop() points is a drag of the innermost scroll view that
// can scroll that way (a sideways strip inside a vertical list keeps sideways drags, the list takes
// the vertical ones); a drag is never a tap, and the widget under the press gets its press cancelled.
// A press that does not move that far reaches the widgets under it as usual (their clicks work), and
// when nothing under it takes the press the scroll view reports a tap (tapEnded), unless the press
// is on a control (ui::controlAt) that let it pass, as a disabled text field does. Letting go
// decelerates, pulling past an edge stretches with a rubber band and springs back, and with paging
// the view comes to rest on a multiple of its size. The wheel scrolls without overscroll. There are
// no scroll bars. All motion follows Clock::monotonicNs() in frames of the delayed-call scheduler,
// so a ManualClock drives it in tests.
class ScrollView : public View {
    Q_OBJECT
public:
    static constexpr qreal kDragSlop = 10; // points

    explicit ScrollView(QWidget *parent = nullptr);
    explicit ScrollView(const QRectF &frame, QWidget *parent = nullptr);
    ~ScrollView() override;

    QWidget *contentView() const { return m_content; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QPointF contentOffset() const { return m_offset; }
    // Not limited to the scrollable range (a screen may start at (0, -60)); animated moves over
    // 0.3 s and ends with scrollViewDidEndScrollingAnimation.
    void setContentOffset(const QPointF &offset, bool animated = false);
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF &inset);

    // Scrolls the least distance that shows `rect` (content coordinates), within the scrollable range.
    void scrollRectToVisible(const QRectF &rect, bool animated);

    // The resting range of the offset: from -inset.top/left to the far edge of content plus inset.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    QPointF clampedOffset(const QPointF &offset) const;

    ScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate *d) { m_delegate = d; }

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    // Lets a drag move and stretch the view along an axis even when the content fits.
    bool alwaysBounceVertical() const { return m_alwaysBounceV; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceV = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceH; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceH = on; }
    // Accepted for screens written against the phone's API; there are never scroll bars.
    void setShowsVerticalScrollIndicator(bool) {}
    void setShowsHorizontalScrollIndicator(bool) {}

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    bool isTracking() const { return m_tracking; } // a press is down on the view
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_motion == Motion::Decelerating; }
    // How far a flick glides: the offset moves velocity * rate seconds (0.5 as the phone's
    // normal rate; 0.1 stops quickly).
    qreal decelerationRate() const { return m_decelerationTau; }
    void setDecelerationRate(qreal seconds) { m_decelerationTau = std::clamp<qreal>(seconds, 0.01, 5); }
    bool isScrollAnimating() const { return m_motion == Motion::Animating; }
    // The offset moves because of the user: a drag, its deceleration or the wheel.
    bool isUserScrolling() const;

    // Stops any deceleration or animation where it is (without its end callback).
    void stopScrolling();

    // Used by the press tracker shared by all scroll views; screens do not call these.
    void beginDrag(const QPointF &pressGlobalPos, qint64 pressNs);
    void moveDrag(const QPointF &globalPos);
    void endDrag(const QPointF &globalPos);
    void settleAfterStop();

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void didEndScrollingAnimation();
    void contentSizeChanged();
    void contentInsetChanged();

protected:
    // A press that no widget under it took: begun, then either ended (a tap, position in content
    // coordinates) or cancelled by a drag. Subclasses highlight and select here.
    virtual void tapBegan(const QPointF &) {}
    virtual void tapCancelled() {}
    virtual void tapEnded(const QPointF &) {}
    // Runs after each change of the offset, before the delegate hears of it.
    virtual void contentOffsetChanged() {}
    // Runs when the view's size changed.
    virtual void boundsSizeChanged() {}
    // The content moved by `delta` under the view (rows taken away above): the offset, a drag in
    // progress and a scroll motion in progress all move with it, so nothing on screen jumps.
    void shiftContentOffset(const QPointF &delta);

    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    friend class ScrollPressTracker;
    enum class Motion { None, Decelerating, Animating };
    // One axis of a motion, as a function of the time since it started.
    struct AxisMotion {
        enum Mode { Rest, EaseInOut, EaseOut, Decay, Spring };
        Mode mode = Rest;
        qreal from = 0, to = 0, v0 = 0;
        double duration = 0, tau = 0;
        qint64 startNs = 0;
        // The place at `t` seconds; *done is set once the axis is at rest on `to`.
        qreal value(double t, bool *done) const;
        qreal speed(double t) const;
    };

    void init();
    void applyOffset(const QPointF &offset);
    void layoutContentView();
    void startMotion(Motion motion, const AxisMotion &x, const AxisMotion &y);
    void scheduleFrame();
    void stepMotion();
    void finishMotion(bool notify);
    QPointF rubberBanded(const QPointF &offset) const;
    QPointF unstretched(const QPointF &offset) const;
    QPointF pagedTarget(const QPointF &velocity) const;
    AxisMotion releaseAxis(int axis, qreal velocity, qreal target) const;
    void startRelease(const QPointF &velocity, const QPointF &target);
    QPointF dragVelocity() const;
    void cancelTap();

    QWidget *m_content = nullptr;
    ScrollViewDelegate *m_delegate = nullptr;
    QSizeF m_contentSize;
    QPointF m_offset;
    QMarginsF m_inset;
    bool m_scrollEnabled = true, m_paging = false, m_bounces = true;
    bool m_alwaysBounceV = false, m_alwaysBounceH = false;
    qreal m_decelerationTau = 0.5; // seconds; the offset glides v * tau after a flick

    bool m_tracking = false, m_dragging = false, m_tapDown = false;
    QPointF m_dragStartGlobal, m_dragStartOffset;
    struct Sample {
        qint64 ns;
        QPointF pos;
    };
    std::vector<Sample> m_samples;

    Motion m_motion = Motion::None;
    AxisMotion m_axis[2];
    qint64 m_lastWheelNs = 0;
};

} // namespace ui
