/*
 * Covers how the scroll view tells taps from drags, glides, springs back, pages, animates and
 * answers the mouse wheel. Each test, or each row of a table, builds a fresh screen, so no offset
 * or log entry carries over from another. The finger sends touches to the root view and the manual
 * clock moves glides and animations on. Results are read from the offset and from the order of
 * callbacks in the recorder's log.
 */
#include "Finger.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/lists/ScrollView.h"

#include <QApplication>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes the scroll view's callbacks into a log.
class Recorder : public ui::ScrollViewDelegate {
public:
    // Holds the callbacks in order of arrival, so that a test can compare a whole sequence. Plain
    // scrolling is counted separately and stays out of it.
    QStringList log;
    int scrolls = 0;
    void scrollViewDidScroll(ui::ScrollView *) override { ++scrolls; }
    void scrollViewWillBeginDragging(ui::ScrollView *) override { log << "begin"; }
    void scrollViewDidEndDragging(ui::ScrollView *, bool decelerate) override {
        log << (decelerate ? "endDrag:decelerate" : "endDrag:stop");
    }
    void scrollViewDidEndDecelerating(ui::ScrollView *) override { log << "endDecelerating"; }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView *) override { log << "endAnimation"; }
};

// Counts the taps that the scroll view gets itself. A tap on the button arrives as a click there
// and is not counted here.
class TapCountingScrollView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;
    int taps = 0, cancels = 0;

protected:
    void tapEnded(const QPointF &) override { ++taps; }
    void tapCancelled() override { ++cancels; }
};

// A phone-sized screen with a scroll view over 2,000 points of content, a button at its top.
struct Screen {
    // Declared first so that it is destroyed last, after the views and the finger that was given
    // its address.
    ManualClock clock;
    ui::View root{QRectF(0, 0, 375, 667)};
    TapCountingScrollView *scroll = new TapCountingScrollView(QRectF(0, 0, 375, 667), &root);
    QPushButton *button = new QPushButton(QStringLiteral("button"), scroll->contentView());
    Recorder recorder;
    Finger finger{&root, &clock};
    int clicks = 0;

    explicit Screen(QSizeF content = {375, 2000}) {
        scroll->setContentSize(content);
        scroll->setDelegate(&recorder);
        // The button covers the top 200 points of the content, so at offset 0 a press at y 100
        // lands on it and one at y 400 lands on bare content.
        ui::setFrame(button, QRectF(0, 0, 375, 200));
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        root.show();
    }
};

} // namespace

TEST(ScrollView, APressThatMovesPastTheSlopIsADragNeverATap) {
    struct Case {
        qreal dy;
        bool onButton;
        bool tap;
    };
    // The slop is 10 points: a move of 10 is still a tap and a move of 11 is a drag, whether or
    // not the press began on the button.
    const Case cases[] = {
        {0, true, true},  {-6, true, true},  {-10, true, true},   {-11, true, false},  {-40, true, false},
        {0, false, true}, {-9, false, true}, {-12, false, false}, {-80, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "moved " << c.dy << (c.onButton ? " on the button" : " on the content"));
        Screen s;
        const QPointF at(100, c.onButton ? 100 : 400);
        s.finger.press(at);
        s.finger.moveBy(at, {0, c.dy}, 4);
        s.finger.release(at + QPointF(0, c.dy));
        EXPECT_EQ(s.clicks, c.onButton && c.tap ? 1 : 0);
        EXPECT_EQ(s.scroll->taps, !c.onButton && c.tap ? 1 : 0);
        if (c.tap) {
            EXPECT_EQ(s.scroll->contentOffset(), QPointF(0, 0));
            EXPECT_TRUE(s.recorder.log.isEmpty());
        } else {
            // Once a press becomes a drag the whole distance counts, slop included: a move of -11
            // gives an offset of 11, not 1.
            EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -c.dy);
            EXPECT_EQ(s.recorder.log.value(0), "begin");
            // The drag takes the press away from the button, which must not stay drawn as held
            // down.
            EXPECT_FALSE(s.button->isDown());
        }
    }
}

TEST(ScrollView, AFlickDeceleratesOnTheClockAndReportsItsEndOnce) {
    Screen s;
    s.finger.drag({100, 500}, {0, -300}, 10); // 300 points in 0.16 s
    EXPECT_EQ(s.recorder.log, QStringList({"begin", "endDrag:decelerate"}));
    EXPECT_TRUE(s.scroll->isDecelerating());
    const qreal released = s.scroll->contentOffset().y();
    EXPECT_DOUBLE_EQ(released, 300);
    // Two separate steps show that the glide moves with the clock and is not applied all at once
    // on release.
    s.clock.advance(0.1);
    const qreal early = s.scroll->contentOffset().y();
    EXPECT_GT(early, released);
    s.clock.advance(0.2);
    EXPECT_GT(s.scroll->contentOffset().y(), early);
    // Long enough for the glide to finish. It rests at 300 + 937.5 = 1237.5, short of the bottom
    // edge at 2000 - 667 = 1333, so no edge cuts it short.
    s.clock.advance(5);
    // It glides velocity x 0.5 s further: 1875 points per second.
    EXPECT_NEAR(s.scroll->contentOffset().y(), 300 + 1875 * 0.5, 0.5);
    EXPECT_EQ(s.recorder.log, QStringList({"begin", "endDrag:decelerate", "endDecelerating"}));
    EXPECT_FALSE(s.scroll->isDecelerating());

    // A finger that stops before it lifts does not flick.
    s.recorder.log.clear();
    s.finger.press({100, 500});
    s.finger.moveBy({100, 500}, {0, 100}, 5);
    // The pause lets the finger's speed drop to nothing, so the release reports a stop and no
    // glide follows.
    s.clock.advance(0.3);
    s.finger.release({100, 600});
    EXPECT_EQ(s.recorder.log, QStringList({"begin", "endDrag:stop"}));
}

TEST(ScrollView, PullingPastAnEdgeStretchesAndSpringsBack) {
    Screen s;
    s.scroll->setContentInset({0, 64, 0, 49});
    s.scroll->setContentOffset({0, -64});
    s.finger.press({100, 300});
    s.finger.moveBy({100, 300}, {0, 200}, 10);
    const qreal pulled = s.scroll->contentOffset().y();
    // The finger moved 200 points beyond the edge at -64, so the offset must lie between -264 and
    // -114.
    EXPECT_LT(pulled, -64 - 50) << "follows the finger";
    EXPECT_GT(pulled, -64 - 200) << "but less and less";
    s.clock.advance(0.3); // hold still, then let go
    s.finger.release({100, 500});
    // The finger was still when it lifted, yet the end is reported as decelerating, because the
    // list is past its edge and has to spring back.
    EXPECT_EQ(s.recorder.log, QStringList({"begin", "endDrag:decelerate"}));
    s.clock.advance(2);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64);
    EXPECT_EQ(s.recorder.log.last(), "endDecelerating");

    // Without bounces the offset stops at the edge.
    s.scroll->setBounces(false);
    s.finger.drag({100, 300}, {0, 150});
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), -64);
}

TEST(ScrollView, PagingComesToRestOnAPageAtMostOneAway) {
    struct Case {
        int startPage;
        qreal dx;
        bool fast;
        int page;
    };
    // Pages are 375 wide, so a slow drag turns the page past 187.5: -100 stays and -200 turns. A
    // fast one turns after only 60 points, but -700 still goes no further than the next page. From
    // page 2, the last, there is nowhere further to go.
    const Case cases[] = {
        {0, -100, false, 0}, {0, -200, false, 1}, {0, -60, true, 1},  {1, 60, true, 0},
        {2, -100, true, 2},  {0, -700, true, 1},  {1, 150, false, 1}, {1, 250, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from page " << c.startPage << " by " << c.dx << (c.fast ? " fast" : ""));
        Screen s({375 * 3, 667});
        s.scroll->setPagingEnabled(true);
        s.scroll->setContentOffset({375.0 * c.startPage, 0});
        const QPointF at(187, 400);
        s.finger.press(at);
        // Fewer moves over the same distance take less time, which makes the finger faster. The
        // slow rows also pause before lifting, so only position counts for them.
        s.finger.moveBy(at, {c.dx, 0}, c.fast ? 3 : 10);
        if (!c.fast)
            s.clock.advance(0.3);
        s.finger.release(at + QPointF(c.dx, 0));
        s.clock.advance(1);
        EXPECT_DOUBLE_EQ(s.scroll->contentOffset().x(), 375.0 * c.page);
        EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), 0);
        // The closing callback is required only where the release announced a glide.
        if (s.recorder.log.contains("endDrag:decelerate")) {
            EXPECT_EQ(s.recorder.log.last(), "endDecelerating");
        }
    }
}

TEST(ScrollView, AnimatedOffsetFollowsTheClockAndAPressStopsAMovingView) {
    Screen s;
    s.scroll->setContentOffset({0, 500}, true);
    // An animated change moves nothing until the clock runs.
    EXPECT_EQ(s.scroll->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(s.scroll->isScrollAnimating());
    s.clock.advance(0.15);
    EXPECT_GT(s.scroll->contentOffset().y(), 100);
    EXPECT_LT(s.scroll->contentOffset().y(), 400);
    s.clock.advance(0.2);
    EXPECT_EQ(s.scroll->contentOffset(), QPointF(0, 500));
    // An animated scroll ends with its own callback and reports neither a drag nor a deceleration.
    EXPECT_EQ(s.recorder.log, QStringList({"endAnimation"}));

    // A press on a decelerating list stops it where it is; it is not a tap on the button beneath.
    s.scroll->setContentOffset({0, 0});
    s.recorder.log.clear();
    s.finger.drag({100, 600}, {0, -300}, 10);
    // A short step, so that the list is still gliding when the finger comes down.
    s.clock.advance(0.05);
    const qreal stoppedAt = s.scroll->contentOffset().y();
    s.finger.tap({100, 50});
    s.clock.advance(2);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), stoppedAt);
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.scroll->taps, 0);
    // A glide cut short by a press sends no endDecelerating, even after two more seconds, so a
    // delegate can't count on that callback after each glide.
    EXPECT_EQ(s.recorder.log, QStringList({"begin", "endDrag:decelerate"}));
}

TEST(ScrollView, TheWheelScrollsWithinTheEdgesAndPassesOnAtThem) {
    Screen s;
    // Sends one wheel event, where an angle of 120 is one notch, and returns whether the scroll
    // view accepted it. Qt offers an event that is not accepted to the parent widget.
    auto wheel = [&](int angle) {
        QWheelEvent e(QPointF(100, 300), s.scroll->mapToGlobal(QPointF(100, 300)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.scroll, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(wheel(120)) << "at the top, up goes to the view behind";
    EXPECT_TRUE(wheel(-120));
    // One notch scrolls 48 points.
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), 48);
    EXPECT_TRUE(s.scroll->isUserScrolling());
    // A hundred notches ask for 4800 points, far beyond the 1333 available, so the offset must
    // stop exactly at the edge.
    for (int i = 0; i < 100; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(s.scroll->contentOffset().y(), 2000 - 667);
    EXPECT_FALSE(wheel(-120));
}

TEST(ScrollView, BadSizesAndOffsetsAreRefused) {
    Screen s;
    // A negative width and a height that is not a number both become zero.
    s.scroll->setContentSize({-5, std::numeric_limits<qreal>::quiet_NaN()});
    EXPECT_EQ(s.scroll->contentSize(), QSizeF(0, 0));
    s.scroll->setContentOffset({std::numeric_limits<qreal>::infinity(), 0});
    EXPECT_EQ(s.scroll->contentOffset(), QPointF(0, 0));
    EXPECT_FALSE(s.scroll->canScrollVertically());
    s.finger.drag({100, 400}, {0, -100});
    EXPECT_EQ(s.scroll->contentOffset(), QPointF(0, 0)) << "nothing to scroll: no drag";
    // A zero-sized view pages without dividing by zero.
    ui::setFrame(s.scroll, QRectF(0, 0, 0, 0));
    s.scroll->setPagingEnabled(true);
    s.scroll->setContentSize({100, 100});
    // Called directly so that a page has to be chosen while the page width is zero.
    s.scroll->settleAfterStop();
    s.clock.advance(1);
    EXPECT_EQ(s.scroll->contentOffset(), QPointF(0, 0));
}
