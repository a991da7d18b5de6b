// Pictures of the me tab itself and of the profile editing screens (scripts/screenshots). Without
// ZORV_SCREENSHOT_DIR the pictures are still taken, but nothing is written.
#include "../usercentre/StandInFixture.h"
#include "PictureCache.h"
#include "Screenshot.h"

#include "app/ZVTabBarController.h"
#include "app/push/PushHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/BlurCache.h"
#include "usercentre/ZVProfileViewController.h"
#include "usercentre/ZVUserDescViewController.h"
#include "usercentre/ZVUserInfoController.h"
#include "usercentre/ZVUserInfoEditController.h"

namespace {

using zorvtest::saveScreenshot;

// The pictures depend on the logged-in user and on the push handler's dots. Both live in shared
// objects that outlast the test, so TearDown puts both back.
class MeTabScreenshots : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        // The push handler follows the login as the app's launch makes it do.
        PushHandler::sharedHandler().registerNotification();
        PushHandler::sharedHandler().appBecomeActive();
    }
    void TearDown() override {
        // The shared handler outlives this fixture, so its registration is taken back here;
        // otherwise it would go on reacting to notifications in later tests.
        NotificationCenter::defaultCenter().removeObserver(&PushHandler::sharedHandler());
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        PushHandler::sharedHandler().handleRedDot(ZVPushModel{});
        StandInFixture::TearDown();
    }
    // Lets the avatar arrive and its backdrop be blurred.
    void settle(ZVProfileViewController *me) {
        // The order matters: the blur is made from the avatar, so the pictures must be in before
        // the blur jobs are waited for, and the repaint comes last to draw the result.
        clock.advance(1);
        EXPECT_TRUE(zorvtest::picturesArrived());
        ui::BlurCache::shared().waitForJobs();
        me->view()->repaint();
    }
    void logIn(const QString &mobile) {
        // The callback sets the flag whether or not an error came, so this waits for an answer and
        // does not prove that the login worked.
        bool done = false;
        UserViewModel::sharedInstance().loginWithPhone(mobile, SandboxSessions::kSamplePassword,
                                                       [&](const std::optional<ZVError> &) { done = true; });
        // A failed ASSERT in a helper leaves only the helper; the test itself goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }
};

TEST_F(MeTabScreenshots, MeTabAndProfileEditing) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    auto *tabs = new ZVTabBarController;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    tabs->setSelectedIndex(3);
    auto *nav = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    ASSERT_NE(nav, nullptr);
    auto *me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    settle(me);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-logged-out")));

    logIn(SandboxSessions::kSampleMobile);
    // Pushed after the login, because the dots belong to the logged-in viewer.
    PushHandler::sharedHandler().handlePushWith({{"notify_sys", 2}, {"notify_broadcast", 1}}, true);
    settle(me);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-viewer")));

    // The dots were the viewer's: gone with the logout.
    UserViewModel::sharedInstance().logout();
    settle(me);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-after-logout")));
    logIn(SandboxSessions::kSampleAnchorMobile);
    settle(me);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-anchor")));

    auto *info = new ZVUserInfoController;
    nav->pushViewController(info, false);
    clock.advance(1);
    EXPECT_TRUE(zorvtest::picturesArrived());
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-user-info")));

    // Row 3 presents its editor over this screen, while row 4 below pushes one onto the stack, so
    // the first is looked for as the presented controller and the second as the top one.
    info->didSelectRow(3);
    clock.advance(1);
    ASSERT_NE(qobject_cast<ZVUserInfoEditController *>(info->presentedViewController()), nullptr);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-age-sheet")));
    // The sheet has to go before the next row is chosen, or it would still cover the screen in the
    // following picture.
    info->dismissViewControllerAnimated(false);
    clock.advance(1);

    info->didSelectRow(4);
    clock.advance(1);
    auto *desc = qobject_cast<ZVUserDescViewController *>(nav->topViewController());
    ASSERT_NE(desc, nullptr);
    desc->introduceTextView()->setPlainText(QStringLiteral("每晚八点开播，主玩动作游戏。"));
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-description")));
}

} // namespace
