// Pictures of the login screens and the account screen for people to look at (scripts/screenshots).
// Without ZORV_SCREENSHOT_DIR the pictures are still taken, but nothing is written.
#include "Screenshot.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/ZVAccountBindViewController.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVPhoneLoginViewController.h"
#include "usercentre/ZVRegisterFirstViewController.h"
#include "usercentre/ZVRegisterSecondViewController.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A non-fatal check: a picture that cannot be saved is reported by name and the remaining ones are
// still taken.
void save(const QString &name) {
    EXPECT_TRUE(zorvtest::saveScreenshot(name)) << name.toStdString();
}

} // namespace

TEST(LoginScreenshots, Screenshots) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    // Declared first and therefore destroyed last, after the server and the window.
    ManualClock clock;
    SandboxServer server;
    ASSERT_TRUE(server.start());
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    // The user model is shared by the whole process, so a login left by an earlier test is cleared
    // before the first picture.
    UserViewModel::sharedInstance().setCurUserAll(nullptr);
    ui::Window window;
    auto *tabs = new ZVTabBarController;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    tabs->setSelectedIndex(3);
    clock.advance(1);

    // Raised before a social backend is installed, which is what leaves this first picture without
    // tiles.
    ZVLoginPanelViewController *sheet = ZVLoginPanelViewController::showOnViewController(tabs);
    clock.advance(1);
    save(QStringLiteral("login-sheet-no-apps"));
    // showOnViewController hands back a sheet that is still up, so this one must be gone before
    // the sheet is raised with the three apps.
    sheet->dismiss();
    clock.advance(1);

    ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(server.baseUrl())));
    sheet = ZVLoginPanelViewController::showOnViewController(tabs);
    clock.advance(1);
    save(QStringLiteral("login-sheet-three-tiles"));

    sheet->phoneLoginBtnClick();
    clock.advance(1);
    auto *nav = qobject_cast<ui::NavigationController *>(sheet->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto *login = qobject_cast<ZVPhoneLoginViewController *>(nav->topViewController());
    // Typed key by key as a user would, so the picture shows the number grouped as 138-0000-0000.
    QTest::keyClicks(login->phoneField(), QStringLiteral("13800000000"));
    login->passField()->setText(QStringLiteral("zorv1234"));
    clock.advance(1);
    save(QStringLiteral("login-phone-grouped"));

    login->registerClick();
    clock.advance(1);
    auto *step1 = qobject_cast<ZVRegisterFirstViewController *>(nav->topViewController());
    ASSERT_NE(step1, nullptr);
    step1->phoneField()->setPhoneNumString(QStringLiteral("13912345678"));
    step1->checkCodeBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step1->checkCodeBtn()->isEnabled(); }, 10000));
    // Lets the countdown run for three seconds so that the picture shows it under way and not at
    // its starting value.
    clock.advance(3);
    save(QStringLiteral("login-register-countdown"));
    // Closes only the registration screens. The sheet beneath stays up, and its QQ tile is used
    // next.
    nav->dismissViewControllerAnimated(false);
    clock.advance(1);

    // Step 2 as a new QQ account opens it.
    sheet->shareBtnTaped(sheet->shareButtons().at(1));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 2000));
    clock.advance(1);
    save(QStringLiteral("login-authorise-sheet"));
    ui::AlertBase *authorise = ui::AlertBase::visibleAlerts().last();
    // Picks the button that is not cancel, whichever side it is on: with cancel at 0 it presses 1,
    // otherwise 0.
    authorise->clickButtonAtIndex(authorise->cancelButtonIndex() == 0 ? 1 : 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->presentedViewController() != nullptr; }, 10000));
    clock.advance(1);
    save(QStringLiteral("login-register-step2-qq"));
    // Step two is left without signing up, so nobody is logged in when the phone login below
    // begins.
    sheet->dismiss();
    clock.advance(1);

    bool done = false;
    // The callback sets done on success and on error alike, so the wait ends either way.
    UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                   SandboxSessions::kSamplePassword,
                                                   [&](const std::optional<ZVError> &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    clock.advance(1);
    // The account screen goes onto the stack of the tab selected at the start, which is in view
    // again now that the sheet is closed.
    auto *stack = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    auto *account = new ZVAccountBindViewController;
    stack->pushViewController(account, false);
    clock.advance(1);
    // The table has no sections at first. Waiting for one keeps an empty screen out of the picture
    // and gives the selection below a row to act on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return account->tableView()->sectionCount() > 0; }, 10000));
    clock.advance(1);
    save(QStringLiteral("account-security"));

    account->tableViewDidSelectRowAtIndexPath({0, 1});
    clock.advance(1);
    save(QStringLiteral("login-reset-type2-locked"));
    // This test does not use the shared fixture, so it has to take the backend out of the
    // process-wide ShareService itself.
    ShareService::shared().setSocialBackend(nullptr);
}
