// Pictures of the me tab's screens for people to look at (scripts/screenshots). Without
// ZORV_SCREENSHOT_DIR the pictures are still taken, but nothing is written.
#include "Screenshot.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/SystemMsgCell.h"
#include "usercentre/ZVFeedbackViewController.h"
#include "usercentre/ZVSystemMsgViewController.h"

#include <QApplication>
#include <QDateTime>

#include <QTest>

#include <gtest/gtest.h>

using zorvtest::saveScreenshot;

TEST(MeScreenshots, Screenshots) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    ManualClock clock;
    SandboxServer server;
    ASSERT_TRUE(server.start());
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    bool done = false;
    UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                   SandboxSessions::kSamplePassword,
                                                   [&](const std::optional<ZVError> &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ui::Window window;
    auto *tabs = new ZVTabBarController;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    tabs->setSelectedIndex(3);
    clock.advance(1);

    auto *nav = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    ASSERT_NE(nav, nullptr);
    auto *feedback = new ZVFeedbackViewController;
    nav->pushViewController(feedback, false);
    clock.advance(1);
    feedback->contentTextView()->setPlainText(QStringLiteral("直播间的声音和画面对不上。"));
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-feedback")));
    // Empty, with the caret in the box: the placeholder at the forms' edge, the keys' "换行".
    feedback->contentTextView()->clear();
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    feedback->contentTextView()->setFocus();
    clock.advance(1);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-feedback-keyboard")));
    feedback->contentTextView()->clearFocus();
    clock.advance(1);

    // The messages with their times as now sees them, once their pictures are in.
    nav->popViewControllerAnimated(false);
    clock.setWall(double(QDateTime::currentSecsSinceEpoch()));
    auto *messages = new ZVSystemMsgViewController;
    nav->pushViewController(messages, false);
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages->tableView()->numberOfSections() == 12; }, 5000));
    messages->tableView()->layoutIfNeeded();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (ui::CollectionViewCell *cell : messages->tableView()->visibleCells())
                if (auto *more = qobject_cast<SystemMsgMoreCell *>(cell);
                    more && more->imgView()->image().isNull())
                    return false;
            return true;
        },
        5000));
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-messages")));
    UserViewModel::sharedInstance().setCurUserAll(nullptr);
}
