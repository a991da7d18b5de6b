/*
 * Checks how view controllers behave once they are shown in a window: the order of their
 * appearance callbacks, how presented screens stack and leave, how a view leads back to its
 * controller, and which screen decides about the status strip. The logging controllers write
 * "name:event" entries into one shared list, which the tests clear between steps so that an
 * expectation covers just the step before it. Where a transition is animated, a manual clock
 * stands in for real time: the test checks the state halfway, advances the clock past the
 * duration, then checks the end state.
 */
#include "UiFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"

#include <QPointer>
#include <QTest>

#include <functional>

TEST_F(UiTest, CycleRunsInOrderThroughTabsAndStacks) {
    auto *a = new LoggingController("a", &log);
    auto *b = new LoggingController("b", &log);
    auto *tabs = new ui::TabBarController;
    auto *navA = new ui::NavigationController(a);
    tabs->setViewControllers({navA, new ui::NavigationController(b)});
    show(tabs);
    // Nothing from b yet: a tab's root loads its view when the tab is first selected, not when the
    // tabs are set up.
    EXPECT_EQ(log, (QStringList{"a:load", "a:willAppear", "a:didAppear"}));

    log.clear();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->itemRect(1).center().toPoint());
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // The new screen loads only after the old one is told it will leave, and both "did" calls come
    // after both "will" calls, the leaving screen first.
    EXPECT_EQ(log,
              (QStringList{"a:willDisappear", "b:load", "b:willAppear", "a:didDisappear", "b:didAppear"}));

    log.clear();
    tabs->setSelectedIndex(0);
    auto *c = new LoggingController("c", &log);
    navA->pushViewController(c, false);
    // One log for two operations: the first four entries are the switch back to tab 0, the last
    // five the push. Screen a has no second load, since its view was kept while the other tab was
    // showing.
    EXPECT_EQ(log,
              (QStringList{"b:willDisappear", "a:willAppear", "b:didDisappear", "a:didAppear",
                           "a:willDisappear", "c:load", "c:willAppear", "a:didDisappear", "c:didAppear"}));
    EXPECT_EQ(c->navigationController(), navA);
    EXPECT_EQ(c->tabBarController(), tabs);
    // The search goes down through containers: from the tabs to the selected stack, then to the
    // top of that stack.
    EXPECT_EQ(ui::ViewController::topViewControllerWithRootViewController(tabs), c);

    log.clear();
    navA->popViewControllerAnimated(false);
    EXPECT_EQ(log, (QStringList{"c:willDisappear", "a:willAppear", "c:didDisappear", "a:didAppear"}));
}

TEST_F(UiTest, AnimatedPushAndPopSlideAndEndTheCycleOnceTheSlideEnds) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    auto *nav = new ui::NavigationController(root);
    show(nav);
    log.clear();
    auto *next = new LoggingController("next", &log);
    nav->pushViewController(next, true);
    EXPECT_TRUE(nav->isInTransition());
    // With the clock standing still the slide cannot end, so just the "will" half of the cycle may
    // have run.
    EXPECT_EQ(log, (QStringList{"root:willDisappear", "next:load", "next:willAppear"}));
    EXPECT_TRUE(nav->navigationBar()->backButton()->isVisibleTo(nav->view()));
    clock.advance(0.4);
    EXPECT_FALSE(nav->isInTransition());
    // Skips the three entries already checked above; the "did" half must come from the clock
    // moving.
    EXPECT_EQ(log.mid(3), (QStringList{"root:didDisappear", "next:didAppear"}));
    EXPECT_EQ(ui::frame(next->view()), ui::bounds(nav->view()));
    // The covered screen stays in the stack, but its view is hidden once the slide is over.
    EXPECT_TRUE(root->view()->isHidden());

    // A pop during a running push settles the push first.
    auto *third = new LoggingController("third", &log);
    nav->pushViewController(third, true);
    QPointer<ui::ViewController> popped = nav->popViewControllerAnimated(true);
    // Getting third back, not next, shows that the unfinished push already counted when the pop
    // chose its screen.
    EXPECT_EQ(popped, third);
    clock.advance(0.4);
    EXPECT_EQ(nav->viewControllers(), (QList<ui::ViewController *>{root, next}));
    // Has to be read before the events below run, because third is destroyed by them and the raw
    // pointer would dangle.
    EXPECT_EQ(third->appearance(), ui::ViewController::Appearance::Disappeared);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(popped.isNull()) << "a popped screen nobody holds is released";
}

namespace {
// Plays both roles: as the delegate it hands itself out as the animator, and counts how often it
// is asked. The test keeps it on its stack, so the controller that is given its address does not
// own it.
struct FadeAnimator : ui::AnimatedTransitioning, ui::TransitioningDelegate {
    int presents = 0, dismisses = 0;
    double transitionDuration(const ui::TransitionContext &) override { return 0.2; }
    void animateTransition(ui::TransitionContext &ctx) override {
        // The view that fades is the one that comes or goes: the arriving screen when presenting
        // (alpha 0 to 1), the leaving one when dismissing (1 to 0).
        QWidget *v = ctx.isPresenting ? ctx.toViewController->view() : ctx.fromViewController->view();
        ui::setAlpha(v, ctx.isPresenting ? 0 : 1);
        // Copied out so that the callback, which runs when the fade ends, does not hold a
        // reference to ctx after this method has returned.
        auto done = ctx.completeTransition;
        ui::Animator::animate(0.2, {ui::Change::alphaTo(v, ctx.isPresenting ? 1 : 0)}, [done](bool f) {
            done(f);
            done(f); // a careless animator: the transition still ends once
        });
    }
    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *,
                                                               ui::ViewController *) override {
        ++presents;
        return this;
    }
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *) override {
        ++dismisses;
        return this;
    }
};
} // namespace

TEST_F(UiTest, ModalsStackOverTheTopMostAndUseCustomTransitions) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    auto *nav = new ui::NavigationController(root);
    show(nav);
    auto *first = new LoggingController("first", &log);
    int completions = 0;
    // Asked of root, but root sits inside nav, so nav becomes the presenter, and nav as a whole
    // disappears under the full-screen modal.
    root->presentViewController(first, false, [&] { ++completions; });
    EXPECT_EQ(nav->presentedViewController(), first)
        << "the presentation belongs to the full-screen ancestor";
    EXPECT_EQ(first->presentingViewController(), nav);
    EXPECT_EQ(nav->appearance(), ui::ViewController::Appearance::Disappeared);

    // Presenting again from the root goes over the top-most presented screen.
    FadeAnimator fade;
    auto *second = new LoggingController("second", &log);
    second->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    second->setTransitioningDelegate(&fade);
    log.clear();
    root->presentViewController(second, true, [&] { ++completions; });
    // The request again goes to root, yet the presenter is first, the screen on top at that
    // moment.
    EXPECT_EQ(second->presentingViewController(), first);
    EXPECT_TRUE(second->isBeingPresented());
    EXPECT_EQ(log, (QStringList{"second:load", "second:willAppear"}))
        << "a custom style leaves the presenter shown";
    // Past the 0.2 seconds of the fade, so its completion has run.
    clock.advance(0.25);
    // One for first and one for second. The animator reports its end twice, so a count of 3 here
    // would mean the second report was not ignored.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(fade.presents, 1);
    EXPECT_EQ(ui::ViewController::topViewControllerWithRootViewController(nav), second);

    // Dismissing from the bottom takes everything above with it.
    log.clear();
    nav->dismissViewControllerAnimated(false, [&] { ++completions; });
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // Two screens leave, but the dismissal is one operation and completes once: 2 becomes 3.
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(log.contains("root:didAppear"));
    EXPECT_EQ(ui::ViewController::topViewControllerWithRootViewController(nav), root);
}

// A screen raised while the last one is still sliding away (a sheet closed and raised again at
// once) goes over the screen that stays, and outlives the one that left.
TEST_F(UiTest, ModalPresentedDuringADismissalOutlivesTheLeavingOne) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    show(root);
    // Held by QPointer because the test waits for this object to be destroyed, which a raw pointer
    // could not show.
    QPointer<ui::ViewController> leaving = new LoggingController("leaving", &log);
    root->presentViewController(leaving, false);
    root->dismissViewControllerAnimated(true);
    // The clock has not moved since the dismissal began, so the slide is still running when next
    // is presented.
    ASSERT_TRUE(leaving->isBeingDismissed());

    QPointer<ui::ViewController> next = new LoggingController("next", &log);
    root->presentViewController(next, false);
    // The leaving screen is skipped as presenter; were next put over it, next would go away along
    // with it.
    EXPECT_EQ(next->presentingViewController(), root);
    clock.advance(0.5); // the slide ends
    // Destruction comes through the event loop, so this waits in real time, up to 2 seconds,
    // whereas the slide itself needed only the manual clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaving.isNull(); }, 2000));
    ASSERT_FALSE(next.isNull());
    // The end of the old slide must not clear root's link, which by now points to the new screen.
    EXPECT_EQ(root->presentedViewController(), next.data());
    EXPECT_TRUE(next->view()->isVisible());
    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(UiTest, ViewControllerOwningAViewIsFoundUpTheChain) {
    auto *vc = new LoggingController("vc", &log);
    show(vc);
    // Two plain views deep, so the search has to climb past a view without a controller before it
    // reaches the screen's own.
    auto *inner = new ui::View(new ui::View(vc->view()));
    EXPECT_EQ(ui::ViewController::owning(inner), vc);
    EXPECT_EQ(ui::ViewController::owning(vc->view()), vc);
    QWidget loose;
    EXPECT_EQ(ui::ViewController::owning(&loose), nullptr);
}

namespace {
// A screen with its own say about the status strip.
class StripScreen : public ui::ViewController {
public:
    StripScreen(bool hidesStrip, ui::StatusBarStyle style) : m_hides(hidesStrip), m_style(style) {}
    bool prefersStatusBarHidden() override { return m_hides; }
    ui::StatusBarStyle preferredStatusBarStyle() override { return m_style; }

private:
    bool m_hides;
    ui::StatusBarStyle m_style;
};
} // namespace

// The strip is the say of the front-most screen that reaches under it where it is drawn: a screen
// laid over the window by itself (a live room) that hides it has it hidden only while nothing is
// raised over it, and whatever is raised has it back without doing anything for it; a screen clear
// of the strip (the room's small window) leaves the say to the screens under it.
TEST_F(UiTest, TheStripIsTheSayOfTheFrontScreenThatReachesUnderIt) {
    auto *list = new StripScreen(false, ui::StatusBarStyle::Default);
    auto *nav = new ui::NavigationController(list);
    show(nav);
    ui::Application &app = ui::Application::shared();
    // Bar position as a second witness: 0 when the strip is hidden, 20 when the bar has to make
    // room for it.
    const auto barTop = [](ui::NavigationController *n) { return ui::frame(n->navigationBar()).y(); };

    auto *room = new StripScreen(true, ui::StatusBarStyle::LightContent);
    // The room is neither presented nor put into a container; its view is simply laid over the
    // others, so the strip must be decided by what is drawn in front.
    room->setParent(window);
    // Places the room in a parent, on top of its siblings, and only then asks for the strip to be
    // worked out again, so that the answer reflects the final parent, frame and stacking.
    const auto layRoom = [&](QWidget *parent, const QRectF &frame) {
        ui::addSubview(parent, room->view());
        ui::setFrame(room->view(), frame);
        room->view()->raise();
        room->setNeedsStatusBarAppearanceUpdate();
    };
    // The small frame starts at y = 516, far below the 20-point strip.
    const QRectF whole(0, 0, 375, 667), small(187.5, 516, 375, 99);
    layRoom(window, whole);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(barTop(nav), 0) << "the bars under the room follow the strip";

    const struct {
        const char *what;
        std::function<ui::ViewController *()> presenter;
        QWidget *roomParent;
    } raised[] = {
        {"a form raised over the room", [&] { return room; }, window},
        {"a screen raised from the root, the room moved under it", [&] { return nav; }, nav->view()},
    };
    for (const auto &r : raised) {
        SCOPED_TRACE(r.what);
        layRoom(r.roomParent, whole);
        auto *form = new ui::NavigationController(new StripScreen(false, ui::StatusBarStyle::Default));
        // A custom style keeps the presenter on screen, so the room is still drawn beneath the
        // form and the strip has to come back because the form is in front.
        form->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
        r.presenter()->presentViewController(form, false);
        EXPECT_FALSE(app.isStatusBarHidden());
        EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::Default);
        EXPECT_EQ(barTop(form), 20);
        r.presenter()->dismissViewControllerAnimated(false);
        // Puts the room back over the window, as the second case had moved it into nav's view.
        layRoom(window, whole);
        EXPECT_TRUE(app.isStatusBarHidden()) << "the room in front again";
    }

    layRoom(window, small);
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::Default) << "the list's, not the small room's";
    EXPECT_EQ(barTop(nav), 20);

    // Moved with nobody asking for the strip again (a step of a slide, a drag): the strip is the
    // room's from the moment its edge reaches under it, whichever way it comes.
    const struct {
        // The strip ends at y = 20: a top edge at 20 only touches it, at 19 it overlaps by one
        // point. The frame at x = 200 covers just the right part of the strip, and that is enough.
        QRectF frame;
        bool hidden;
    } moves[] = {
        {{0, 20, 375, 667}, false}, {{0, 19, 375, 667}, true},  {{0, 0, 375, 667}, true},
        {{200, 5, 375, 99}, true},  {{0, 21, 375, 667}, false},
    };
    for (const auto &m : moves) {
        // Only the frame changes here; unlike layRoom, nothing requests an update.
        ui::setFrame(room->view(), m.frame);
        EXPECT_EQ(app.isStatusBarHidden(), m.hidden) << m.frame.x() << "," << m.frame.y();
        EXPECT_EQ(ui::StatusBar::shared().isVisible(), !m.hidden);
        EXPECT_EQ(barTop(nav), m.hidden ? 0 : 20);
    }
}
