// Pictures of the following and history pages for people to look at (scripts/screenshots writes
// following.png and history.png). Without ZORV_SCREENSHOT_DIR nothing is written.
#include "PictureCache.h"
#include "Screenshot.h"
#include "app/GlobalAppService.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIViewController+SubVC.h"
#include "discovery/HotLivingViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/ListView.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/View.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/FollowingViewModel.h"
#include "usercentre/ZVFollowingViewController.h"
#include "usercentre/ZVHistoryViewController.h"

#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Until the pictures of the cells on screen have come.
void waitForPictures() {
    EXPECT_TRUE(zorvtest::picturesArrived());
}

} // namespace

TEST(FollowHistoryScreenshots, Screenshots) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    ManualClock clock{double(QDateTime::currentSecsSinceEpoch())};
    SandboxServer server;
    ASSERT_TRUE(server.start());
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    bool done = false;
    UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                   SandboxSessions::kSamplePassword,
                                                   [&](const std::optional<ZVError> &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));

    // Rooms watched a minute apart, from the hot list's first page.
    HotLivingViewModel hot;
    bool hotDone = false;
    hot.loadMoreDataWith([&](const std::optional<ZVError> &) { hotDone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotDone; }, 10000));
    ASSERT_TRUE(hot.item());
    const double now = double(QDateTime::currentSecsSinceEpoch());
    clock.setWall(now - 9 * 1500);
    for (const auto &room : hot.item()->data().mid(0, 9)) {
        clock.advance(1500);
        GlobalAppService::manager().savePlayingHistoryModel(room);
        GlobalAppService::manager().waitForPendingHistorySaves();
    }
    clock.setWall(now + 300);

    ui::Window window;
    auto *host = new ui::ViewController;
    host->setTitle(QStringLiteral("我的"));
    auto *nav = new ui::NavigationController(host);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();

    // The pages' content starts 60 points down (under the me screen's tab bar), here just below
    // the navigation bar.
    auto *pages = new ui::View(host->view());
    ui::setFrame(pages, QRectF(0, 4, 375, 663));
    pages->show();
    auto *following = new ZVFollowingViewController(host);
    SubVC::zv_addSubViewController(host, following, pages);
    ASSERT_TRUE(QTest::qWaitFor([&] { return following->viewModel()->count() == 20; }, 10000));
    waitForPictures();
    EXPECT_TRUE(zorvtest::saveScreenshot(QStringLiteral("following")));
    SubVC::zv_removeSubViewControllerAndView(host, following);

    auto *history = new ZVHistoryViewController(host);
    SubVC::zv_addSubViewController(host, history, pages);
    history->setContentInset({0, 60, 0, 48});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return history->collectionView()->numberOfItemsInSection(0) == 9; }, 5000));
    waitForPictures();
    EXPECT_TRUE(zorvtest::saveScreenshot(QStringLiteral("history")));
    UserViewModel::sharedInstance().logout();
}
