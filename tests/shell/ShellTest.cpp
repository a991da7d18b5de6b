/*
 * Drives the tab bar shell from openShell() with real pushes, clicks and counter changes, then
 * reads back what the bars show. The fixture builds a new window and shell for each test, so no
 * navigation state carries over. The first test checks the tabs at rest, the second follows pages
 * on and off one tab's stack, and the third swaps in a second shell whose red dot listens to
 * counters the test controls. Frames are in points of a 375 by 667 portrait screen.
 */
#include "ShellFixture.h"
#include "TestCounters.h"

#include "app/ZVBaseViewController.h"
#include "app/ZVNavigationController.h"
#include "app/ZVRedBadgeView.h"
#include "discovery/ZVHomeViewController.h"
#include "discovery/ZVHotActViewController.h"
#include "discovery/ZVPageViewController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "usercentre/ZVProfileViewController.h"

namespace {

class Screen : public ZVBaseViewController {
public:
    explicit Screen(const QString &title) { setTitle(title); }
};

// Gives null when the controller at `i` is not a navigation controller: the first test checks for
// that, the push test uses the result directly. `i` must be a valid index, as at() does not accept
// one out of range.
ZVNavigationController *tab(ZVTabBarController *shell, int i) {
    return qobject_cast<ZVNavigationController *>(shell->viewControllers().at(i));
}

} // namespace

TEST_F(ShellTest, FourTabsInNavigationStacksFirstSelected) {
    const QStringList titles{"首页", "栏目", "直播", "我的"};
    // A wrong count stops the test here, because the loop below indexes up to 3.
    ASSERT_EQ(shell->viewControllers().size(), 4);
    for (int i = 0; i < 4; ++i) {
        ZVNavigationController *nav = tab(shell, i);
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(shell->tabBar()->items().at(i).title, titles.at(i));
        EXPECT_FALSE(shell->tabBar()->items().at(i).image.isNull()) << i;
        EXPECT_FALSE(shell->tabBar()->items().at(i).selectedImage.isNull()) << i;
        EXPECT_EQ(shell->tabBar()->items().at(i).titlePositionAdjustment, QPointF(0, -3));
        EXPECT_EQ(nav->topViewController()->title(), titles.at(i));
    }
    EXPECT_NE(qobject_cast<ZVHomeViewController *>(tab(shell, 0)->topViewController()), nullptr);
    EXPECT_NE(qobject_cast<ZVHotActViewController *>(tab(shell, 1)->topViewController()), nullptr);
    EXPECT_NE(qobject_cast<ZVPageViewController *>(tab(shell, 2)->topViewController()), nullptr);
    EXPECT_NE(qobject_cast<ZVProfileViewController *>(tab(shell, 3)->topViewController()), nullptr);
    EXPECT_EQ(shell->selectedIndex(), 0);
    EXPECT_EQ(shell->tabBar()->tintColor(), QColor(246, 146, 0));
    EXPECT_EQ(ui::frame(shell->tabBar()), QRectF(0, 667 - 49, 375, 49));
    EXPECT_EQ(tab(shell, 0)->navigationBar()->titleLabel()->text(), QStringLiteral("首页"));
}

TEST_F(ShellTest, PushHidesTabBarAndBackButtonShowsTheImageAlone) {
    ZVNavigationController *nav = tab(shell, 0);
    EXPECT_TRUE(shell->tabBar()->isVisible());
    auto *first = new Screen(QStringLiteral("A"));
    nav->pushViewController(first, false);
    EXPECT_TRUE(first->hidesBottomBarWhenPushed());
    // The root page stays without the flag, so the bar can return once that page is alone on the
    // stack.
    EXPECT_FALSE(nav->viewControllers().first()->hidesBottomBarWhenPushed());
    EXPECT_TRUE(shell->tabBar()->isHidden());
    ui::Button *back = nav->navigationBar()->backButton();
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(back->currentTitle().isEmpty());
    EXPECT_FALSE(back->currentImage().isNull());

    nav->pushViewController(new Screen(QStringLiteral("B")), false);
    EXPECT_TRUE(nav->navigationBar()->backButton()->currentTitle().isEmpty());
    nav->popViewControllerAnimated(false);
    // A is on top again and is itself a pushed page, so the bar stays hidden until only the root
    // is left.
    EXPECT_TRUE(shell->tabBar()->isHidden());
    QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(shell->tabBar()->isVisible());
    EXPECT_FALSE(nav->navigationBar()->backButton()->isVisible());
}

TEST_F(ShellTest, OneRedDotBoundToTheSumAndPlacedOverTheFourthTab) {
    TestCounters counters;
    ZVTabBarController::setRedNotifyProvider([&counters] { return &counters; });
    // A fresh shell so the dot binds to our counters.
    auto *fresh = new ZVTabBarController(window);
    window->setRootViewController(fresh);
    ASSERT_NE(fresh->redDot(), nullptr);
    // x is 281.25 + 93.75 * 0.56 = 333.75: the fourth tab starts at three quarters of the width,
    // and the dot begins 56% of the way into it.
    EXPECT_EQ(ui::frame(fresh->redDot()), QRectF(375 * 0.75 + 375 * 0.25 * 0.56, 8.84, 8, 8));
    EXPECT_TRUE(fresh->redDot()->isHidden());
    counters.setSum(5);
    EXPECT_FALSE(fresh->redDot()->isHidden());
    counters.setSum(-1);
    EXPECT_TRUE(fresh->redDot()->isHidden());

    // The shell appears again after every modal screen: still one dot.
    for (int i = 0; i < 3; ++i) {
        auto *modal = new ui::ViewController;
        fresh->presentViewController(modal, false);
        modal->dismissViewControllerAnimated(false);
    }
    EXPECT_EQ(fresh->tabBar()->findChildren<ZVRedBadgeView *>().size(), 1);
    // The provider is static and holds a reference to a local, so it is emptied before `counters`
    // goes out of scope.
    ZVTabBarController::setRedNotifyProvider({});
}
