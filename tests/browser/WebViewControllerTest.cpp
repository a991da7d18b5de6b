/*
 * Drives the web screen inside a real window and navigation controller, to check what it does to
 * the bar around it: the title, the progress strip and the close button. The page's title and
 * alerts arrive some time after a screen is shown, so the tests wait for them before looking at
 * the widgets.
 */
#include "BrowserFixture.h"

#include "app/AppResources.h"
#include "app/ZVNavigationController.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebView.h"
#include "app/browser/ZVWebViewController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

#include <QWebEngineView>

using namespace browsertest;

namespace {

// Puts a key window with a navigation stack in place for each test; the root is a plain screen, so
// a web screen can be pushed on it or presented over it.
class WebScreen : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        ASSERT_TRUE(kWebEngineReady);
        initAppResources();
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
        nav = new ZVNavigationController(new ZVBaseViewController, window);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Visible alerts are listed for the whole program, not per window, so one left open would
        // still be found by the next test. They are closed without animation, before the window
        // goes.
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        delete window;
        BrowserTest::TearDown();
    }

    ui::Window *window = nullptr;
    ZVNavigationController *nav = nullptr;
};

} // namespace

TEST_F(WebScreen, PushedPageTakesItsTitleAndItsBarSitsOnTheNavigationBarWhileShown) {
    auto *screen = ZVWebViewController::initWithUrl(ZVWebPages::pageAddress("about"));
    // A title unlike the page's own, so that the wait below ends only when the page has replaced
    // it.
    screen->setTitle(QStringLiteral("关于"));
    nav->pushViewController(screen, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->title() == QStringLiteral("关于我们"); }, 60000));
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), QStringLiteral("关于我们"));
    // The page starts below the navigation bar, not under it.
    EXPECT_EQ(screen->webView()->webView()->geometry().top(), 64);

    ui::NavigationBar *bar = nav->navigationBar();
    ZVWebProgressView *progress = screen->progressView();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->parentWidget(), bar);
    // A strip two units high along the bottom edge of the bar, over its full width.
    EXPECT_EQ(progress->geometry(), QRect(0, bar->height() - 2, bar->width(), 2));
    EXPECT_TRUE(bar->rightButton()->isHidden()); // no close button unless asked for

    // Another screen on top: the bar leaves with this one.
    nav->pushViewController(new ZVBaseViewController, false);
    EXPECT_NE(progress->parentWidget(), bar);
    // The same progress view has to return to the bar when its screen is on top again, hence the
    // check on the pointer taken earlier.
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(progress->parentWidget(), bar);
}

TEST_F(WebScreen, PageAlertsShowOneAlertEachAndTheCloseButtonDismisses) {
    auto *screen = ZVWebViewController::initWithUrl(ZVWebPages::pageAddress("tasks"));
    // Asks for the close button, which the test above finds hidden by default.
    screen->setRightBarBtnType(1);
    // The presented screen gets a navigation controller of its own, so the button is looked up on
    // that one's bar and not on the bar of nav.
    auto *modal = new ZVNavigationController(screen);
    nav->presentViewController(modal, false);
    // Nothing is tapped to get the alert: the page's own script asks for it as it loads.
    ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 60000));
    auto *alert = qobject_cast<ui::AlertView *>(ui::AlertBase::visibleAlerts().first());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Alert From JS");
    EXPECT_EQ(alert->message(), QStringLiteral("今日任务已更新"));
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "ok");

    ui::Button *close = modal->navigationBar()->rightButton();
    ASSERT_FALSE(close->isHidden());
    EXPECT_FALSE(close->currentImage().isNull());
    QTest::mouseClick(close, Qt::LeftButton);
    // The click only starts the dismissal; the presenter may let go of the screen later, so it is
    // polled for up to five seconds. The alert is still open here and is left to TearDown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return nav->presentedViewController() == nullptr; }, 5000));
}
