/*
 * Plays scripted mouse input against real Qt widgets and compares what the gesture recognisers
 * report with an expected order of actions. A Pointer sends events to the top window, Qt routes
 * them to the widget there, the attached recognisers change state, and their action signal appends
 * name and state to a log. Time comes from a ManualClock that the tests advance by hand, so press
 * durations, gaps between taps and velocities are repeatable. The window has to be shown and the
 * pointer aimed at it before the first press. Later tests cover pan figures, cancelled presses,
 * video frames during a gesture and the edge swipe back.
 */
#include "UiFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/media/MediaBuffers.h"
#include "platform/media/VideoSurfaceView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/View.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using ui::GestureState;

// The state's numeric value is the index, so the names must stay in the order in which
// GestureState declares its values, with one name for each.
QString stateName(GestureState s) {
    static const char *names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return QString::fromLatin1(names[int(s)]);
}

// Drives the pointer through the window, the way Qt delivers a real mouse: to the widget under it.
struct Pointer {
    // Must already be shown: the events go through windowHandle(), which a widget has only once
    // its native window exists.
    QWidget *top;
    // Last position in window coordinates; moveBy() adds to it and release() lets go there, so a
    // script gives an absolute point only in press().
    QPoint at;
    void press(QPoint p) {
        at = p;
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, p);
    }
    void moveTo(QPoint p) {
        at = p;
        QTest::mouseMove(top->windowHandle(), p);
    }
    void moveBy(int dx, int dy) { moveTo(at + QPoint(dx, dy)); }
    void release() { QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at); }
};

// Answers the recogniser's three questions from plain flags, which a script can flip between two
// presses.
class Delegate : public ui::GestureRecognizerDelegate {
public:
    bool begin = true;
    bool receive = true;
    bool together = false;
    QWidget *lastTouched = nullptr;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer *) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *, const ui::Touch &t) override {
        // Recorded before the answer is given, so a refused press still shows which widget it was
        // on.
        lastTouched = t.view;
        return receive;
    }
    bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer *,
                                                                        ui::GestureRecognizer *) override {
        return together;
    }
};

// A 375 x 667 screen with a 200 x 200 view at (50, 50) holding a button and a plain child.
class GestureTest : public ::testing::Test {
public:
    // Also called again for each case of the table test: assigning the new screen deletes the
    // former one with its child widgets, and the raw pointers below are then set to the new ones.
    void SetUp() override {
        screen = std::make_unique<ui::View>(QRectF(0, 0, 375, 667));
        view = new ui::View(QRectF(50, 50, 200, 200), screen.get());
        child = new ui::View(QRectF(0, 0, 100, 100), view);
        button = new QPushButton(QStringLiteral("b"), view);
        ui::setFrame(button, QRectF(100, 100, 80, 40));
        screen->show();
        // Mouse events are sent to the native window, so the tests wait until it is really on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // Attaches a new recogniser to `view`, or to `on` if given, and logs each action under `name`.
    // The recogniser is constructed with the screen, not with the widget it watches; one case
    // deletes that widget and still expects a cancelled action.
    template <class R> R *add(const QString &name, QWidget *on = nullptr) {
        auto *gr = new R(screen.get());
        ui::addGestureRecognizer(on ? on : view, gr);
        QObject::connect(gr, &ui::GestureRecognizer::action, [this, name](ui::GestureRecognizer *g) {
            log << name + ":" + stateName(g->state());
        });
        return gr;
    }

    // Declared before the screen, so it is there before any recogniser is made and is destroyed
    // after them.
    ManualClock clock;
    // Owns the widget tree; view, child and button are borrowed from it and die with it.
    std::unique_ptr<ui::View> screen;
    ui::View *view = nullptr;
    ui::View *child = nullptr;
    QPushButton *button = nullptr;
    QStringList log;
    // Has no window until a test assigns one, because the screen only exists after SetUp().
    Pointer pointer{nullptr, {}};
};

} // namespace

// Each case attaches recognisers to `view` and plays a script; the log holds every action in order.
TEST_F(GestureTest, StateSequencesFromMouseEvents) {
    // The whole log is compared, so an action too many, one missing or one out of order fails the
    // case alike.
    struct Case {
        const char *name;
        std::function<void(GestureTest &)> script;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"single tap",
         [](GestureTest &t) {
             t.add<ui::TapGestureRecognizer>("tap");
             // This point lies on `child`, at (50, 50) within the view, so the tap also shows that
             // a press on a descendant reaches the view's recogniser.
             t.pointer.press({100, 100});
             t.pointer.release();
         },
         {"tap:ended"}},
        {"a tap that moves fails",
         [](GestureTest &t) {
             t.add<ui::TapGestureRecognizer>("tap");
             t.pointer.press({100, 100});
             // 15 points is more than a tap tolerates. The empty expectation also shows that
             // failing is silent: no action is sent for it.
             t.pointer.moveBy(15, 0);
             t.pointer.release();
         },
         {}},
        {"double tap, and a single tap that waits for it to fail",
         [](GestureTest &t) {
             auto *two = t.add<ui::TapGestureRecognizer>("double");
             two->setNumberOfTapsRequired(2);
             auto *one = t.add<ui::TapGestureRecognizer>("single");
             // The single tap is held back until the double tap has failed, so the quick pair
             // below logs only the double.
             one->requireGestureRecognizerToFail(two);
             t.pointer.press({100, 100});
             t.pointer.release();
             t.clock.advance(0.2);
             t.pointer.press({102, 100});
             t.pointer.release();
             t.clock.advance(0.1);
             // A marker that separates the two halves, so the log shows which presses caused which
             // action.
             t.log << "then";
             t.pointer.press({100, 100});
             t.pointer.release();
             // Lets the wait for a second tap run out. Only then does the double tap fail and
             // release the single one.
             t.clock.advance(0.5);
         },
         {"double:ended", "then", "single:ended"}},
        {"a second tap too late starts over",
         [](GestureTest &t) {
             auto *two = t.add<ui::TapGestureRecognizer>("double");
             two->setNumberOfTapsRequired(2);
             t.pointer.press({100, 100});
             t.pointer.release();
             // Too long a gap, so the first tap is dropped and the second counts as the first of a
             // new pair; the third, 0.2 s later, completes it. That makes one double tap from
             // three taps.
             t.clock.advance(0.5);
             t.pointer.press({100, 100});
             t.pointer.release();
             t.clock.advance(0.2);
             t.pointer.press({100, 100});
             t.pointer.release();
         },
         {"double:ended"}},
        {"long press begins after its time, reports moves, ends on release; the tap fails",
         [](GestureTest &t) {
             auto *lp = t.add<ui::LongPressGestureRecognizer>("long");
             lp->setMinimumPressDuration(3.0);
             t.add<ui::TapGestureRecognizer>("tap");
             t.pointer.press({100, 100});
             // Just short of the 3 s set above. The marker logged next must come before the begin,
             // which follows at 2.9 + 0.2 = 3.1 s.
             t.clock.advance(2.9);
             t.log << "2.9s";
             t.clock.advance(0.2);
             // Once the press has begun, even a 30-point move is a change and not a failure.
             t.pointer.moveBy(30, 0);
             t.pointer.release();
         },
         {"2.9s", "long:began", "long:changed", "long:ended"}},
        {"long press released early fails and the tap wins",
         [](GestureTest &t) {
             t.add<ui::LongPressGestureRecognizer>("long");
             t.add<ui::TapGestureRecognizer>("tap");
             t.pointer.press({100, 100});
             t.clock.advance(0.2);
             t.pointer.release();
             // Gives a press timer that outlived the early release time to fire; the log must
             // still hold the tap alone.
             t.clock.advance(1);
         },
         {"tap:ended"}},
        {"pan begins past its slop, changes, ends; the tap fails",
         [](GestureTest &t) {
             t.add<ui::PanGestureRecognizer>("pan");
             t.add<ui::TapGestureRecognizer>("tap");
             t.pointer.press({100, 100});
             // 5 points stay within the slop and log nothing. The next move makes 15 and begins
             // the pan, the one after is a change, so three moves give two actions before the end.
             t.pointer.moveBy(5, 0);
             t.pointer.moveBy(10, 0);
             t.pointer.moveBy(10, 0);
             t.pointer.release();
         },
         {"pan:began", "pan:changed", "pan:ended"}},
        {"a pan turned off mid-drag ends cancelled and hears nothing more",
         [](GestureTest &t) {
             auto *pan = t.add<ui::PanGestureRecognizer>("pan");
             t.pointer.press({100, 100});
             t.pointer.moveBy(20, 0);
             // Disabling cancels the running pan, and the move and release that follow add nothing
             // to the log.
             pan->setEnabled(false);
             t.pointer.moveBy(20, 0);
             t.pointer.release();
             // Enabling does not revive the old drag; it takes a new press. Its single 20-point
             // move begins the pan and the release ends it, with no change between.
             pan->setEnabled(true);
             t.pointer.press({100, 100});
             t.pointer.moveBy(0, 20);
             t.pointer.release();
         },
         {"pan:began", "pan:cancelled", "pan:began", "pan:ended"}},
        {"a pan whose view is deleted mid-drag ends cancelled",
         [](GestureTest &t) {
             t.add<ui::PanGestureRecognizer>("pan");
             t.pointer.press({100, 100});
             t.pointer.moveBy(20, 0);
             // This deletes `child` and `button` too, so nothing may use them until SetUp() makes
             // new ones for the next case.
             delete t.view;
             t.view = nullptr;
             t.pointer.moveBy(20, 0);
             t.pointer.release();
         },
         {"pan:began", "pan:cancelled"}},
        {"a pan whose view is hidden mid-drag ends cancelled",
         [](GestureTest &t) {
             t.add<ui::PanGestureRecognizer>("pan");
             t.pointer.press({100, 100});
             t.pointer.moveBy(20, 0);
             t.view->hide();
             t.pointer.moveBy(20, 0);
             t.pointer.release();
         },
         {"pan:began", "pan:cancelled"}},
        {"swipe right recognises; a swipe the wrong way or too slow fails",
         [](GestureTest &t) {
             auto *swipe = t.add<ui::SwipeGestureRecognizer>("swipe");
             // The directions are combined as flags, and a swipe along either one is accepted.
             swipe->setDirection(ui::SwipeDirectionRight | ui::SwipeDirectionDown);
             t.pointer.press({60, 100});
             t.pointer.moveBy(30, 2);
             t.pointer.moveBy(30, 2);
             t.pointer.release();
             t.pointer.press({160, 100});
             // The same 60 points as the swipe before, but to the left, which is not among the
             // accepted directions.
             t.pointer.moveBy(-60, 0);
             t.pointer.release();
             t.pointer.press({60, 60});
             // Holding for 0.6 s uses up the time a swipe may take, so the 80 points down fail.
             // The last swipe covers the same distance without the wait and succeeds, drifting 5
             // points sideways.
             t.clock.advance(0.6);
             t.pointer.moveBy(0, 80);
             t.pointer.release();
             t.pointer.press({60, 60});
             t.pointer.moveBy(5, 80);
             t.pointer.release();
         },
         {"swipe:ended", "swipe:ended"}},
        {"the delegate refuses to begin: the pan fails and the tap cannot win either",
         [](GestureTest &t) {
             // Static because the recogniser is handed its address and lives on after the script
             // returns, until the next SetUp() deletes the screen.
             static Delegate d;
             // A static object keeps its flags from an earlier run, so they are put back to their
             // defaults first.
             d = Delegate{};
             d.begin = false;
             auto *pan = t.add<ui::PanGestureRecognizer>("pan");
             pan->setDelegate(&d);
             t.pointer.press({100, 100});
             t.pointer.moveBy(30, 0);
             t.pointer.release();
         },
         {}},
        {"the delegate refuses the press: the other recogniser still gets it",
         [](GestureTest &t) {
             static Delegate d;
             d = Delegate{};
             d.receive = false;
             auto *pan = t.add<ui::PanGestureRecognizer>("pan");
             pan->setDelegate(&d);
             t.add<ui::TapGestureRecognizer>("tap");
             t.pointer.press({60, 60});
             // Too far for a tap, and the pan never received the press, so this drag logs nothing;
             // the still press after it gives the one tap.
             t.pointer.moveBy(30, 0);
             t.pointer.release();
             t.pointer.press({60, 60});
             t.pointer.release();
             // The delegate is told the innermost widget under the press, here `child`, and not
             // the view that the recogniser is attached to.
             t.log << (d.lastTouched == t.child ? "child" : "other");
         },
         {"tap:ended", "child"}},
        {"two pans run together only with leave",
         [](GestureTest &t) {
             static Delegate d;
             d = Delegate{};
             auto *outer = t.add<ui::PanGestureRecognizer>("outer", t.screen.get());
             t.add<ui::PanGestureRecognizer>("inner");
             // Only the outer pan has a delegate. While it says no, the inner pan alone runs; once
             // it says yes, that one answer is enough for both to run.
             outer->setDelegate(&d);
             t.pointer.press({100, 100});
             t.pointer.moveBy(20, 0);
             t.pointer.release();
             d.together = true;
             t.log << "together";
             t.pointer.press({100, 100});
             t.pointer.moveBy(20, 0);
             t.pointer.release();
         },
         {"inner:began", "inner:ended", "together", "inner:began", "outer:began", "inner:ended",
          "outer:ended"}},
        {"attaching twice fires once",
         [](GestureTest &t) {
             auto *tap = t.add<ui::TapGestureRecognizer>("tap");
             ui::addGestureRecognizer(t.view, tap);
             // Attaching the same recogniser again leaves one entry in the view's list, and so one
             // action for each tap.
             t.log << QString::number(ui::gestureRecognizers(t.view).size());
             t.pointer.press({100, 100});
             t.pointer.release();
         },
         {"1", "tap:ended"}},
        {"a tap on a button inside the view leaves the click to the button",
         [](GestureTest &t) {
             t.add<ui::TapGestureRecognizer>("tap");
             QObject::connect(t.button, &QPushButton::clicked, [&t] { t.log << "clicked"; });
             // The middle of the button, which covers 150 to 230 across and 150 to 190 down in
             // window coordinates.
             t.pointer.press({190, 170});
             t.pointer.release();
         },
         {"clicked"}},
        {"a tap on a disabled button inside the view is the view's",
         [](GestureTest &t) {
             t.add<ui::TapGestureRecognizer>("tap");
             t.button->setEnabled(false);
             QObject::connect(t.button, &QPushButton::clicked, [&t] { t.log << "clicked"; });
             t.pointer.press({190, 170});
             t.pointer.release();
         },
         {"tap:ended"}},
        {"a pan that begins on a button lets it up without a click",
         [](GestureTest &t) {
             t.add<ui::PanGestureRecognizer>("pan");
             QObject::connect(t.button, &QPushButton::clicked, [&t] { t.log << "clicked"; });
             t.pointer.press({160, 170});
             t.pointer.moveBy(12, 0);
             // The pointer is now at x = 172, still over the button, so "up" comes from the pan
             // taking over and not from the pointer leaving it.
             t.log << (t.button->isDown() ? "down" : "up");
             // Back to where the press began, so the release lands on the button as a click's
             // would, and still no click may follow.
             t.pointer.moveBy(-12, 0);
             t.pointer.release();
         },
         {"pan:began", "up", "pan:changed", "pan:ended"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // googletest calls SetUp() once per test, so the cases rebuild the widgets by hand. The
        // clock is not reset, which is why the scripts rely only on time passed and never on
        // absolute time.
        TearDown();
        SetUp();
        // Cleared after the old screen is gone, so nothing logged during its destruction counts
        // towards this case.
        log.clear();
        pointer = Pointer{screen.get(), {}};
        c.script(*this);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(GestureTest, PanTranslationVelocityAndSetTranslation) {
    auto *pan = add<ui::PanGestureRecognizer>("pan");
    QList<QPointF> translations;
    QPointF endVelocity;
    QObject::connect(pan, &ui::GestureRecognizer::action, [&] {
        // Stored before the reset below, so each entry is what the handler saw. The begin does not
        // reset: 12 is followed by 12 + 10 = 22, then by 10 counted from the reset, and by 0 at
        // the end.
        translations << pan->translationInView(view);
        if (pan->state() == GestureState::Changed)
            pan->setTranslation({0, 0}, view); // the card deck's way: each step is the move since the last
        if (pan->state() == GestureState::Ended)
            endVelocity = pan->velocityInView(view);
    });
    pointer = Pointer{screen.get(), {}};
    pointer.press({100, 100});
    // Time has to pass between the moves, or there would be nothing to divide the distance by for
    // a velocity.
    clock.advance(0.01);
    pointer.moveBy(12, 0);
    clock.advance(0.01);
    pointer.moveBy(10, 5);
    clock.advance(0.01);
    pointer.moveBy(10, 5);
    // In the view's coordinates: x is 100 + 12 + 10 + 10 - 50 = 82 and y is 100 + 5 + 5 - 50 = 60.
    EXPECT_EQ(pan->locationInView(view), QPointF(82, 60));
    pointer.release();
    EXPECT_EQ(translations, (QList<QPointF>{{12, 0}, {22, 5}, {10, 5}, {0, 0}}));
    // Resetting the translation must not disturb the velocity, which still covers the whole path
    // of 32 points and not just the last step.
    EXPECT_NEAR(endVelocity.x(), 32 / 0.03, 1) << "32 points in 30 ms";
    EXPECT_NEAR(endVelocity.y(), 10 / 0.03, 1);

    // Holding still before letting go leaves no speed.
    pointer.press({100, 100});
    pointer.moveBy(30, 0);
    // The earlier drag left endVelocity well above zero, so reading zero below also proves that
    // this second pan reached its end.
    clock.advance(0.5);
    pointer.release();
    EXPECT_EQ(endVelocity, QPointF(0, 0));
}

TEST_F(GestureTest, RecogniserThatTakesOverCancelsTheChildsPress) {
    struct Tracker : ui::View {
        using ui::View::View;
        QStringList seen;
        // Tells a real release from a cancelling one by position: a press taken away from the
        // widget arrives as a release outside its own rectangle.
        bool event(QEvent *e) override {
            if (e->type() == QEvent::MouseButtonRelease)
                seen << (rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint()) ? "release"
                                                                                              : "cancel");
            else if (e->type() == QEvent::MouseButtonPress)
                seen << "press";
            return ui::View::event(e);
        }
    };
    auto *tracker = new Tracker(QRectF(0, 100, 100, 100), view);
    // A child added to a parent that is already visible stays hidden until it is shown, and would
    // get no press.
    tracker->show();
    auto *pan = add<ui::PanGestureRecognizer>("pan");
    pointer = Pointer{screen.get(), {}};
    pointer.press({60, 160});
    // The pointer stays inside the tracker, moving from (10, 10) to (40, 10) in its coordinates,
    // so a "cancel" can only come from the pan taking over. The real release must not arrive after
    // it.
    pointer.moveBy(30, 0);
    pointer.release();
    EXPECT_EQ(tracker->seen, (QStringList{"press", "cancel"}));

    // One that leaves the press alone lets the child see it through.
    tracker->seen.clear();
    pan->setCancelsTouchesInView(false);
    pointer.press({60, 160});
    pointer.moveBy(30, 0);
    pointer.release();
    EXPECT_EQ(tracker->seen, (QStringList{"press", "release"}));
}

TEST_F(GestureTest, SomebodyElsesCancelEndsTheRecognisersPart) {
    add<ui::PanGestureRecognizer>("pan");
    add<ui::TapGestureRecognizer>("tap");
    pointer = Pointer{screen.get(), {}};
    pointer.press({100, 100});
    pointer.moveBy(20, 0);
    // A scroll view claiming the drag sends the widget under the press a release far away while the
    // button is still down.
    QWidget *under = screen->childAt(120, 100);
    const QPointF far(-1e6, -1e6);
    QMouseEvent cancel(QEvent::MouseButtonRelease, far, under->mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    // Delivered at once and straight to the widget, past the Pointer, which still counts as
    // pressed; the move and release below must therefore add nothing.
    QCoreApplication::sendEvent(under, &cancel);
    pointer.moveBy(20, 0);
    pointer.release();
    EXPECT_EQ(log, (QStringList{"pan:began", "pan:cancelled"}));
}

TEST_F(GestureTest, RecognisersWorkOverTheVideoWhileFramesArrive) {
    auto frames = std::make_shared<media::FrameSlot>();
    auto *video = new VideoSurfaceView(frames, view);
    // Made last, so it is stacked above `child`; in the window it covers 50 to 250 across and 50
    // to 170 down, which holds every point used below.
    video->setGeometry(0, 0, 200, 120);
    video->show();
    add<ui::TapGestureRecognizer>("tap", video);
    add<ui::PanGestureRecognizer>("pan", video);
    pointer = Pointer{screen.get(), {}};
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    frames->publish(picture);
    pointer.press({100, 100});
    frames->publish(picture);
    // Lets the video handle the new frame while the press is still down, where a disturbed gesture
    // would show.
    QCoreApplication::processEvents();
    pointer.release();
    pointer.press({100, 100});
    pointer.moveBy(0, 30);
    frames->publish(picture);
    QCoreApplication::processEvents();
    pointer.moveBy(0, 10);
    pointer.release();
    // Without a frame really shown, the gesture log below would say nothing about video.
    EXPECT_GT(video->framesShown(), 0);
    EXPECT_EQ(log, (QStringList{"tap:ended", "pan:began", "pan:changed", "pan:ended"}));
}

TEST_F(UiTest, EdgeSwipeGoesBackToThePreviousScreenOrSlidesBack) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    auto *nav = new ui::NavigationController(root);
    show(nav);
    auto *next = new LoggingController("next", &log);
    nav->pushViewController(next, false);
    QWidget *top = window->window();
    Pointer pointer{top, {}};
    // Start positions count from the navigation view's own left edge, wherever the fixture's
    // window places that view.
    const QPoint origin = nav->view()->mapTo(top, QPoint(0, 0));

    struct Case {
        const char *name;
        int startX, dx;
        double holdSeconds; // a hold before letting go takes the flick out
        bool screenAllows;
        bool wentBack;
    };
    const Case cases[] = {
        {"short drag slides back", 5, 100, 0.3, true, false},
        {"away from the edge nothing moves", 60, 250, 0.3, true, false},
        {"turned off by the screen", 5, 250, 0.3, false, false},
        {"past half way goes back", 5, 250, 0.3, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that went back has removed `next`, so a fresh one is pushed and the table can be
        // in any order.
        if (nav->viewControllers().size() < 2)
            nav->pushViewController(next = new LoggingController("next", &log), false);
        ui::NavigationController::setEdgeSwipeBackEnabled(next, c.screenAllows);
        pointer.press(origin + QPoint(c.startX, 300));
        // Goes in steps of 25, so dx should be a multiple of it: 100 makes four moves and 250
        // makes ten.
        for (int moved = 0; moved < c.dx; moved += 25)
            pointer.moveBy(25, 0);
        // Only a drag that starts near the edge, on a screen that allows it, may have moved the
        // screen by now.
        if (c.startX < 20 && c.screenAllows) {
            EXPECT_GT(ui::frame(next->view()).x(), 0) << "the screen follows the pointer";
        }
        clock.advance(c.holdSeconds);
        pointer.release();
        // Enough time for the slide to finish either way; the checks below need the transition to
        // be over.
        clock.advance(0.5);
        QCoreApplication::processEvents();
        EXPECT_EQ(nav->topViewController() == root, c.wentBack);
        // Whichever screen ended on top must fill the navigation view exactly, with no offset left
        // from the drag.
        EXPECT_EQ(ui::frame(nav->topViewController()->view()), ui::bounds(nav->view()));
        EXPECT_FALSE(nav->isInTransition());
        if (!c.wentBack) {
            // The drag may have uncovered the previous screen; after sliding back it has to be
            // hidden again.
            EXPECT_TRUE(root->view()->isHidden());
        }
    }
    // The last case goes back, so the final entry must be the root's appearance, reported once the
    // return is complete.
    EXPECT_TRUE(log.endsWith("root:didAppear"));
}
