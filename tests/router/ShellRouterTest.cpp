// The router and launch addresses driving the real tab bar shell.
#include "app/AppDelegate.h"
#include "app/router/ZVPlaceholderViewController.h"
#include "app/router/ZVRouter.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "room/ZVLivingRoomViewController.h"

#include <gtest/gtest.h>

namespace {

// Starts the app far enough to have a tab bar, with time under the test's control. The clock is
// declared first, so it is constructed before the delegate and destroyed after it.
struct Shell {
    ManualClock clock;
    AppDelegate delegate;
    Shell() {
        // Both services have to be replaced before the launch call below, so that launching runs
        // with a logged-out user and no version check.
        delegate.services().isLogin = [] { return false; };
        delegate.services().checkVersion = [] {};
        delegate.applicationDidFinishLaunchingWithOptions({});
        CrashReporter::stop();
        // Lets short timers left by the launch run out, so that they cannot mix with the delays
        // the tests measure.
        clock.advance(1);
    }
    // Relies on the selected tab holding a NavigationController. The cast gives null for any other
    // controller, and top() uses the result directly.
    ui::NavigationController *selectedStack() const {
        return qobject_cast<ui::NavigationController *>(
            delegate.appRootViewController()->selectedViewController());
    }
    ui::ViewController *top() const { return selectedStack()->topViewController(); }
};

} // namespace

TEST(ShellRouter, ALaunchAddressOpensTheGameListFourTenthsOfASecondLater) {
    Shell shell;
    // Taken before the address is opened, so that the comparisons below show whether anything was
    // pushed on it.
    ui::ViewController *root = shell.top();
    shell.delegate.applicationOpenURL(QStringLiteral("vantoktv://open?jump_type=60"));
    shell.clock.advance(0.39);
    EXPECT_EQ(shell.top(), root);
    shell.clock.advance(0.01);
    ASSERT_NE(shell.top(), root);
    EXPECT_EQ(shell.top()->objectName(), QStringLiteral("ZVGameListController"));
    EXPECT_EQ(shell.top()->title(), QStringLiteral("热门游戏"));
    // Accepts either sign that the tab bar is out of the way: already hidden, or due to hide
    // because the pushed screen asks for it.
    EXPECT_TRUE(shell.delegate.appRootViewController()->isTabBarHidden() ||
                shell.top()->hidesBottomBarWhenPushed());
}

TEST(ShellRouter, EachTypeOpensItsScreenAndRoomsGoOverTheWindow) {
    Shell shell;
    // A launch address carries no title, so these are the screens' fallback names; the web page is
    // named after its host.
    const struct {
        const char *address;
        const char *screen;
        const char *title;
    } cases[] = {
        {"vantoktv://x?jump_type=70", "ZVEventListController", "热门赛事"},
        {"vantoktv://x?jump_type=40&jump_id=8", "ZVEventContentViewController", "赛事分类"},
        {"vantoktv://x?jump_type=50&jump_id=5", "ZVCategoryController", "普通分类"},
        {"vantoktv://x?jump_type=30&jump_id=3", "ZVGameDetailController", "游戏"},
        {"vantoktv://x?jump_type=90&url=https://example.com/about", "ZVWebViewController", "example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        shell.delegate.applicationOpenURL(QString::fromUtf8(c.address));
        shell.clock.advance(1);
        EXPECT_EQ(shell.top()->objectName(), QString::fromUtf8(c.screen));
        EXPECT_EQ(shell.top()->title(), QString::fromUtf8(c.title));
    }
    // Taken after the table's screens were pushed on this one stack, and used as the baseline for
    // both checks that follow.
    const int depth = int(shell.selectedStack()->viewControllers().size());

    // Refused addresses and unknown types leave everything as it was.
    for (const char *address : {"vantoktv://x?jump_type=90&url=file:///etc/passwd",
                                "vantoktv://x?jump_type=90&jump_id=javascript:alert(1)",
                                "vantoktv://x?jump_type=99", "other://x?jump_type=60"})
        shell.delegate.applicationOpenURL(QString::fromUtf8(address));
    // One second covers the whole batch, because the 0.4 second delays of the four addresses run
    // side by side.
    shell.clock.advance(1);
    EXPECT_EQ(shell.selectedStack()->viewControllers().size(), depth);
    // The stack's depth would not reveal a screen shown over the window, so that is checked
    // separately.
    EXPECT_EQ(shell.delegate.appRootViewController()->presentedViewController(), nullptr);

    // A live room is shown over the window; the tab's stack stays as it was.
    shell.delegate.applicationOpenURL(QStringLiteral("vantoktv://open?jump_type=20&jump_id=1024"));
    shell.clock.advance(1);
    EXPECT_EQ(shell.selectedStack()->viewControllers().size(), depth);
    ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->roomID(), QStringLiteral("1024"));
    // currentRoom is static, so the room is left here and does not carry over into a later test.
    room->leaveLivingRoom();
}
