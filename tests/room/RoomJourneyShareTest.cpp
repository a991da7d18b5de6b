// The live room as a user walks it, through the whole program (the application delegate, its tab
// bar shell, the hot list and the room presenter) against the in-process stand-in service: a
// finger taps the phone window where the user would. After each walk nothing the room opened is
// left over the window and the tab bar answers again.

#include "LaunchedServices.h"
#include "SampleLogin.h"
#include "Screenshot.h"
#include "ToastWait.h"

#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "app/ZVTabBarController.h"
#include "app/browser/ZVWebScreen.h"
#include "app/net/IdsFeedItem.h"
#include "app/session/UserViewModel.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "interaction/gift/ZVGiftPanelFootView.h"
#include "interaction/gift/ZVGiftPanelView.h"
#include "interaction/gift/ZVLandGiftView.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/share/ShareService.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerView.h"
#include "player/RoomScreenState.h"
#include "room/LivingRoomViewModel.h"
#include "room/ZVAnchorBannerView.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomViewController.h"
#include "room/ZVSwipePlayerBackgroundView.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"
#include "tests/ui/Finger.h"
#include "usercentre/SharedButton.h"
#include "usercentre/ZVFollowButton.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneLoginViewController.h"
#include "usercentre/ZVShareModel.h"
#include "usercentre/ZVSocalView.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kLiveTab = 2;
const QString kRoom = QStringLiteral("10001"); // the hot list's first room

class RoomJourney : public ::testing::Test {
protected:
    void SetUp() override {
        static int test = 0;
        clock = std::make_unique<ManualClock>(1'750'000'000.0 + 100'000.0 * ++test);
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(roomtest::launchWithServices(service));
        // The outside apps are there, so the sheet offers them and their posts reach the stand-in.
        ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(service.baseUrl())));
        delegate = std::make_unique<AppDelegate>();
        delegate->services().checkVersion = [] {};
        delegate->applicationDidFinishLaunchingWithOptions({});
        CrashReporter::stop();
        window = delegate->window();
        ASSERT_NE(window, nullptr);
        ZVSocalView::manager().resetForTesting();
        finger = std::make_unique<Finger>(window, clock.get());
        step(1);
    }
    void TearDown() override {
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        ZVDraggableManager::manager().quitDraggableTVRoom();
        QVPlayerView::sharedPlayerView()->resetPlayer();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        step(1);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        ShareService::shared().setSocialBackend(nullptr);
        // The next tests find no ports of this test's stand-in.
        LaunchOptions::current().parse({QStringLiteral("zorv")});
        finger.reset();
        delegate.reset();
        QCoreApplication::processEvents();
    }

    // Moves the clock on and lets the animations draw a frame at the new time.
    void step(double seconds) {
        clock->advance(seconds);
        QTest::qWait(30);
    }
    QPointF centreOf(const QWidget *w) const { return w->mapTo(window, QRectF(w->rect()).center()); }
    void tap(const QWidget *w) { finger->tap(centreOf(w)); }
    void tapTab(int index) {
        const qreal width = ui::Screen::mainScreen().bounds().width() / 4;
        finger->tap(QPointF(width * (index + 0.5), ui::Screen::mainScreen().bounds().height() - 24));
        step(0.5);
    }
    int selectedTab() const { return delegate->appRootViewController()->selectedIndex(); }
    SandboxRequestLog &log() { return service.requestLog(); }

    // The live tab's hot list, then a tap on its first room: the room slides in (`slide` steps the
    // clock through it, when given) and plays, with its information and share record loaded.
    ZVLivingRoomViewController *openFromHotList(const std::function<void()> &slide = {}) {
        tapTab(kLiveTab);
        EXPECT_EQ(selectedTab(), kLiveTab);
        HotSmallStyleCollectionCell *first = nullptr;
        const bool listed = QTest::qWaitFor(
            [&] {
                for (auto *cell : window->findChildren<HotSmallStyleCollectionCell *>())
                    if (cell->isVisible() && cell->item() && cell->item()->jump_id() == kRoom)
                        first = cell;
                return first != nullptr;
            },
            5000);
        if (!listed)
            return nullptr;
        tap(first);
        if (slide)
            slide();
        else
            step(ZVDraggableManager::kOpenSeconds);
        ZVLivingRoomViewController *room = nullptr;
        QVPlayerView *player = QVPlayerView::sharedPlayerView();
        const bool playing = QTest::qWaitFor(
            [&] {
                room = ZVLivingRoomViewController::currentRoom();
                const auto anchor = LivingRoomViewModel::manager().anchorModel();
                return room && room->roomID() == kRoom && anchor && anchor->jump_id() == kRoom &&
                       LivingRoomViewModel::manager().shareModel() &&
                       player->state() == QVPlayerView::StatePlaying &&
                       player->preferedFullScreenPattern() == 2;
            },
            15000);
        EXPECT_TRUE(playing) << "room " << (room ? room->roomID().toStdString() : "none") << " state "
                             << player->state() << " pattern "
                             << int(RoomScreenState::shared().streamOrientation()) << " share "
                             << bool(LivingRoomViewModel::manager().shareModel());
        return playing ? room : nullptr;
    }

    // Shows the bars with a tap on bare video when they are hidden.
    void showBars() {
        QVPlayerView *player = QVPlayerView::sharedPlayerView();
        if (player->isMaskShowing())
            return;
        const QRectF video = QRectF(player->mapTo(window, QPoint(0, 0)), QSizeF(player->size()));
        // Below the top bar and beside the status box in the middle.
        finger->tap(QPointF(video.left() + video.width() * 0.3, video.top() + 90));
        step(QVPlayerView::kFadeSeconds);
        EXPECT_TRUE(player->isMaskShowing());
    }

    // The back button of the player in its inline place leaves the room.
    void leaveRoom() {
        QVPlayerView *player = QVPlayerView::sharedPlayerView();
        ASSERT_EQ(player->currentScreenPattern(), 1);
        tap(player->controlView()->backBtn());
        step(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return ZVLivingRoomViewController::currentRoom() == nullptr; }, 5000));
        step(0.5);
    }

    // Nothing the room opened is left over the window, and the tab bar takes taps.
    void expectWindowClearAndTabsAnswer() {
        EXPECT_FALSE(ZVSocalView::manager().isVisible());
        EXPECT_FALSE(QVPlayerView::sharedPlayerView()->isPresentSocalView());
        for (auto *panel : window->findChildren<ZVGiftPanelView *>())
            EXPECT_FALSE(panel->isVisible()) << panel->metaObject()->className();
        for (auto *backdrop : window->findChildren<ZVSwipePlayerBackgroundView *>())
            EXPECT_FALSE(backdrop->isVisible());
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
            ADD_FAILURE() << "an alert is up: " << alert->title().toStdString();
        EXPECT_EQ(delegate->appRootViewController()->presentedViewController(), nullptr);
        const int before = selectedTab();
        const int other = before == 0 ? 1 : 0;
        tapTab(other);
        EXPECT_EQ(selectedTab(), other);
        tapTab(before);
        EXPECT_EQ(selectedTab(), before);
    }

    // The sheet's tile of the item type, in the form shown now.
    SharedButton *tile(const char *type) {
        ZVSocalView &sheet = ZVSocalView::manager();
        for (SharedButton *b : sheet.buttons(sheet.isShowingLandScapeView()))
            if (b->info().value(QStringLiteral("type")).toString() == QLatin1String(type))
                return b;
        return nullptr;
    }

    // A tap on the tile: the post reaches the stand-in for the platform, then the after-share call
    // names the room's share link; the sheet slides away and the player hears of it.
    void shareWith(const char *type, const QString &platform, double closeSeconds) {
        log().clear();
        SharedButton *button = tile(type);
        ASSERT_NE(button, nullptr) << type;
        tap(button);
        ASSERT_TRUE(log().waitFor(QStringLiteral("/social/share")));
        EXPECT_EQ(
            log().entries(QStringLiteral("/social/share")).constLast().params.value("platform").toString(),
            platform);
        ASSERT_TRUE(log().waitFor(QStringLiteral("/member/share/after")));
        const QString url = LivingRoomViewModel::manager().shareModel()->url();
        EXPECT_FALSE(url.isEmpty());
        EXPECT_EQ(
            log().entries(QStringLiteral("/member/share/after")).constLast().params.value("url").toString(),
            url);
        step(closeSeconds);
        EXPECT_FALSE(ZVSocalView::manager().isVisible());
        EXPECT_FALSE(QVPlayerView::sharedPlayerView()->isPresentSocalView());
    }

    // The full-screen button (with the bars shown) turns a landscape-shaped stream to landscape.
    void turnToLandscapeWithTheButton() {
        QVPlayerView *player = QVPlayerView::sharedPlayerView();
        showBars();
        tap(player->controlView()->fullScreenBtn());
        step(0.6);
        ASSERT_EQ(player->currentScreenPattern(), 2);
        EXPECT_EQ(ui::Screen::mainScreen().bounds().size(), QSizeF(667, 375));
    }

    std::unique_ptr<ManualClock> clock;
    SandboxServer service;
    std::unique_ptr<AppDelegate> delegate;
    ui::Window *window = nullptr;
    std::unique_ptr<Finger> finger;
};

} // namespace

// One visit of the hot list's first room, walked as a user would: share from the portrait and
// the landscape player, turn with the sheet up, ask for a gift logged out (the login panel over
// the room), log in, open the landscape gift panel and turn, follow from the banner; then leave
// and come back to the room.
TEST_F(RoomJourney, ShareTurnGiftAndFollowInOneVisitThenComeBack) {
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    ZVLivingRoomViewController *room = openFromHotList();
    ASSERT_NE(room, nullptr);
    ZVSocalView &sheet = ZVSocalView::manager();

    // Portrait: ⋯ raises the sheet with a tile for each outside app, copy link and report.
    tap(player->controlView()->playerMoreBtn());
    step(0.25);
    ASSERT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.isShowingLandScapeView());
    EXPECT_TRUE(player->isPresentSocalView());
    EXPECT_EQ(sheet.buttons(false).size(), 6);
    EXPECT_EQ(ui::frame(sheet.protraitContainerView()), QRectF(0, 667 - 253, 375, 253));
    zorvtest::saveScreenshot(QStringLiteral("room-share-portrait"));
    shareWith("telentqq", QStringLiteral("qq"), 0.25);

    // Landscape with the bars shown: the row over the strong dim.
    turnToLandscapeWithTheButton();
    showBars();
    tap(player->controlView()->playerMoreBtn());
    step(0.75);
    ASSERT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.isShowingLandScapeView());
    EXPECT_TRUE(player->isPresentSocalView());
    EXPECT_EQ(sheet.buttons(true).size(), 6);
    EXPECT_EQ(ui::frame(sheet.landscapeContainerView()), QRectF(0, 0, 667, 375));
    // The row's captions are white over the darkened video.
    for (SharedButton *tile : sheet.buttons(true)) {
        const QImage caption = tile->titleLabel()->grab().toImage();
        bool white = false;
        for (int y = 0; y < caption.height() && !white; ++y)
            for (int x = 0; x < caption.width() && !white; ++x)
                white = qGray(caption.pixel(x, y)) > 220;
        EXPECT_TRUE(white) << tile->titleLabel()->text().toStdString();
    }
    zorvtest::saveScreenshot(QStringLiteral("room-share-landscape"));
    shareWith("weibo", QStringLiteral("sina"), 0.75);

    // The sheet up again, then the device turns back: the sheet goes at once with the landscape.
    showBars();
    tap(player->controlView()->playerMoreBtn());
    step(0.75);
    ASSERT_TRUE(sheet.isVisible());
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    step(0.1);
    EXPECT_EQ(player->currentScreenPattern(), 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(player->isPresentSocalView());
    step(1);

    // Logged out, the landscape gift button asks for a login in portrait: the room goes under the
    // root screen while the login panel is up, and back over the window after the login.
    turnToLandscapeWithTheButton();
    showBars();
    tap(player->controlView()->giftBtn());
    step(0.6);
    EXPECT_EQ(player->currentScreenPattern(), 1);
    ui::ViewController *root = delegate->appRootViewController();
    EXPECT_TRUE(dynamic_cast<ZVLoginPanelViewController *>(root->presentedViewController()));
    EXPECT_EQ(room->view()->parentWidget(), root->view());
    zorvtest::logInSampleUser(service);
    step(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(room->view()->parentWidget(), window);

    // Logged in, the gift button of the landscape player opens the landscape panel; turning the
    // device back closes it.
    turnToLandscapeWithTheButton();
    showBars();
    tap(player->controlView()->giftBtn());
    step(0.5);
    QPointer<QWidget> panel = player->giftView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(qobject_cast<ZVLandGiftView *>(panel.data()));
    EXPECT_TRUE(panel->isVisible());
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    step(0.1);
    EXPECT_EQ(player->currentScreenPattern(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel || !panel->isVisible(); }, 2000));
    step(1);

    // Follow from the banner: the button and the fan count change.
    ZVAnchorBannerView *banner = room->anchorBanner();
    auto *follow = qobject_cast<ZVFollowButton *>(banner->focusbtn());
    ASSERT_NE(follow, nullptr);
    EXPECT_FALSE(follow->isFollowed());
    const qint64 fans = banner->focusNum()->text().section(QLatin1Char(' '), 0, 0).toLongLong();
    ASSERT_GT(fans, 0);
    log().clear();
    tap(follow);
    ASSERT_TRUE(log().waitFor(QStringLiteral("/member/friends/follow")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return follow->isFollowed(); }, 5000));
    const QString more = QStringLiteral("%1 粉丝").arg(fans + 1);
    EXPECT_EQ(banner->focusNum()->text(), more);
    step(3); // the follow's tip goes

    leaveRoom();
    expectWindowClearAndTabsAnswer();

    // Reopened, the room says what the service now knows.
    room = openFromHotList();
    ASSERT_NE(room, nullptr);
    follow = qobject_cast<ZVFollowButton *>(room->anchorBanner()->focusbtn());
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->isFollowed());
    EXPECT_EQ(room->anchorBanner()->focusNum()->text(), more);
    leaveRoom();
    expectWindowClearAndTabsAnswer();
}

// Logged out in a room whose reward counts down for the visitor, the user logs in on the sheet the
// reward's coin raises. The phone form there sits under its status strip as it does everywhere. Once
// logged in the room is the user's: its entry is reported again for the user, the reward counts the
// user's own wait (the service's day starts at the user's first entry), and the banner shows that
// the user follows the anchor. When that wait has passed the first tap claims the reward.
TEST_F(RoomJourney, RewardLoggedInInsideTheRoom) {
    service.setClock([] { return Clock::nowSeconds(); }); // the service's waits pass on the test's clock
    ASSERT_EQ(zorvtest::standInControl(
                  service, QStringLiteral("/sandbox/reward/schedule"),
                  QJsonObject{{"schedule", QJsonArray{QJsonObject{{"wait", 60}, {"value", 7}},
                                                      QJsonObject{{"wait", 120}, {"value", 9}}}}}),
              0);
    const QString me = SandboxSessions::of(service).userByMobile(SandboxSessions::kSampleMobile)->id;
    SandboxState::of(service).setUserValue(me, QStringLiteral("follows"),
                                           QJsonArray{QStringLiteral("20001")});

    ZVLivingRoomViewController *room = openFromHotList();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->rewardView(); }, 5000));
    auto *reward = qobject_cast<ZVWatchingRewardView *>(room->rewardView());
    ASSERT_NE(reward, nullptr);
    auto *follow = qobject_cast<ZVFollowButton *>(room->anchorBanner()->focusbtn());
    ASSERT_NE(follow, nullptr);
    EXPECT_FALSE(follow->isFollowed());
    step(20); // the visitor's countdown runs on
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    tap(reward->rewardBtn());
    step(0.5);
    auto *sheet = qobject_cast<ZVLoginPanelViewController *>(room->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    tap(sheet->loginBtn());
    step(1);
    auto *form = qobject_cast<ui::NavigationController *>(sheet->presentedViewController());
    ASSERT_NE(form, nullptr);
    auto *login = qobject_cast<ZVPhoneLoginViewController *>(form->topViewController());
    ASSERT_NE(login, nullptr);
    // The strip is there, the bar under it and the first row under the bar's 20-point header.
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(ui::StatusBar::shared().isVisible());
    const QRectF bar(form->navigationBar()->mapTo(window, QPoint(0, 0)), form->navigationBar()->size());
    EXPECT_EQ(bar.top(), ui::StatusBar::kHeight);
    const QWidget *firstRow = login->tableView()->cellAt(ui::IndexPath{0, 0});
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(firstRow->mapTo(window, QPoint(0, 0)).y() - bar.bottom(), 20);
    EXPECT_TRUE(zorvtest::saveScreenshot(QStringLiteral("room-login-phone-form")));

    QTest::keyClicks(login->phoneField(), SandboxSessions::kSampleMobile);
    QTest::keyClicks(login->passField(), SandboxSessions::kSamplePassword);
    log().clear();
    tap(login->loginBtn());
    ASSERT_TRUE(QTest::qWaitFor([] { return UserViewModel::sharedInstance().isLogin(); }, 5000));
    // The user's own wait, from now.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reward->countDownLable()->text() == "01:00"; }, 5000))
        << reward->countDownLable()->text().toStdString();
    const auto entries = log().entries(QStringLiteral("/live/room/enter"));
    EXPECT_EQ(entries.size(), 1);
    EXPECT_TRUE(!entries.isEmpty() && entries.constLast().headers.value("acc_id") == me.toUtf8());
    EXPECT_TRUE(QTest::qWaitFor([&] { return follow->isFollowed(); }, 5000));
    step(1);
    EXPECT_EQ(room->presentedViewController(), nullptr);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden()) << "the room hides the strip again";

    step(59);
    EXPECT_EQ(reward->countDownLable()->text(), "领取");
    const qint64 coin = UserViewModel::sharedInstance().curUserAll()->user()->coin();
    tap(reward->rewardBtn());
    ASSERT_TRUE(log().waitFor(QStringLiteral("/live/room/gainWatchingReward")));
    EXPECT_TRUE(zorvtest::toastShown(QStringLiteral("已领取7Zorv毛")));
    EXPECT_EQ(log().count(QStringLiteral("/live/room/gainWatchingReward")), 1);
    EXPECT_EQ(UserViewModel::sharedInstance().curUserAll()->user()->coin(), coin + 7);
    step(3); // the tip goes
    leaveRoom();
    expectWindowClearAndTabsAnswer();
}

// The status strip follows the room picture by picture as it slides in from the hot list and out
// again: shown over the list, its bar under it, while the room's edge is below the strip; hidden
// once the room reaches under it. The strip never lies over the room's video, and the list's bar
// never sits at the top with a gap under it while the list shows (both were seen for a quarter of
// a second: the strip was decided as each slide started).
TEST_F(RoomJourney, TheStripFollowsTheRoomPictureByPictureAsItSlidesInAndOut) {
    auto *shell = qobject_cast<ui::NavigationController *>(
        delegate->appRootViewController()->viewControllers().value(kLiveTab));
    ASSERT_NE(shell, nullptr);
    QWidget *screen = &ui::Screen::mainScreen();
    const QRect strip(0, 0, 375, int(ui::StatusBar::kHeight));
    tapTab(kLiveTab);
    const QImage stripOverTheList = screen->grab(strip).toImage();
    int edgeUnder = 0, edgeInside = 0; // pictures with the room's edge below the strip, or in it
    const auto picture = [&](const char *when) {
        ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
        ASSERT_NE(room, nullptr) << when;
        const int edge = room->view()->geometry().top();
        SCOPED_TRACE(std::string(when) + " with the room's edge at " + std::to_string(edge));
        const QImage shown = screen->grab(strip).toImage();
        const bool stripShown = ui::StatusBar::shared().isVisible();
        if (edge >= strip.height()) {
            ++edgeUnder;
            EXPECT_TRUE(stripShown);
            EXPECT_EQ(shown, stripOverTheList);
            EXPECT_EQ(ui::frame(shell->navigationBar()).y(), ui::StatusBar::kHeight);
        } else {
            edgeInside += edge > 0;
            EXPECT_FALSE(stripShown) << "over the room's video";
            EXPECT_EQ(ui::frame(shell->navigationBar()).y(), 0) << "the bar under the room follows the strip";
        }
    };
    constexpr int kPictures = 12;
    ZVLivingRoomViewController *room = openFromHotList([&] {
        for (int i = 0; i < kPictures; ++i) {
            step(ZVDraggableManager::kOpenSeconds / kPictures);
            picture("sliding in");
        }
    });
    ASSERT_NE(room, nullptr);
    picture("in");

    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    showBars();
    tap(player->controlView()->backBtn());
    for (int i = 0; i < kPictures - 1; ++i) {
        step(ZVLivingRoomViewController::kLeaveSlideSeconds / kPictures);
        picture("sliding out");
    }
    EXPECT_GE(edgeUnder, 2 * kPictures / 3);
    EXPECT_GE(edgeInside, 2) << "a picture with the edge in the strip on each way";
    step(0.5);
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    EXPECT_EQ(screen->grab(strip).toImage(), stripOverTheList);
}

// Every screen raised over the room, and the sheet that leads to them, has the status strip the
// room hides, its bar under it as everywhere (the recharge screen's bar sat at the top with a
// 20-point gap under it); back in the room, the strip is hidden again. Walked logged out from the
// reward's coin: the login sheet, its agreement page and its phone form; logged in: the gift
// panel's recharge; then the anchor page from the banner.
TEST_F(RoomJourney, EveryScreenRaisedOverTheRoomHasTheStripWithItsBarUnderIt) {
    ui::Application &app = ui::Application::shared();
    ZVLivingRoomViewController *room = openFromHotList();
    ASSERT_NE(room, nullptr);
    ui::ViewController *root = delegate->appRootViewController();
    ASSERT_TRUE(app.isStatusBarHidden());
    // The picture is kept for scripts/screenshots, when named.
    const auto stripWithBarUnder = [&](ui::NavigationController *nav, const char *screen,
                                       const char *picture) {
        SCOPED_TRACE(screen);
        ASSERT_NE(nav, nullptr);
        EXPECT_FALSE(app.isStatusBarHidden());
        EXPECT_TRUE(ui::StatusBar::shared().isVisible());
        EXPECT_EQ(nav->navigationBar()->mapTo(window, QPoint(0, 0)).y(), ui::StatusBar::kHeight);
        if (picture) {
            EXPECT_TRUE(zorvtest::saveScreenshot(QString::fromLatin1(picture)));
        }
    };
    // The screen on top of the raised stack closes with its button on the right of its bar.
    const auto closeWithItsButton = [&](ui::NavigationController *nav) {
        ASSERT_TRUE(nav && nav->topViewController()->navigationItem()->rightBarButtonItem());
        nav->topViewController()->navigationItem()->rightBarButtonItem()->action();
        step(1);
    };
    const auto backInTheRoom = [&] {
        EXPECT_EQ(room->presentedViewController(), nullptr);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(room->view()->parentWidget(), window);
        EXPECT_TRUE(app.isStatusBarHidden()) << "the room hides the strip again";
    };

    // The agreement's page as a screen of its own: what holds the strip and the bar is the stack
    // it is raised in, not the web engine (which needs a process of its own to start).
    ZVWebScreen::setMakerForTesting([](const QString &url) {
        auto *page = new ui::ViewController;
        page->setTitle(url);
        return page;
    });
    const auto browserBack = qScopeGuard([] { ZVWebScreen::setMakerForTesting(nullptr); });

    // Logged out, the reward's coin asks for a login; its sheet has the strip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->rewardView(); }, 5000));
    tap(qobject_cast<ZVWatchingRewardView *>(room->rewardView())->rewardBtn());
    step(0.5);
    auto *sheet = qobject_cast<ZVLoginPanelViewController *>(room->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(app.isStatusBarHidden()) << "the login sheet";
    tap(sheet->agreementBtn());
    step(1);
    auto *page = qobject_cast<ui::NavigationController *>(sheet->presentedViewController());
    stripWithBarUnder(page, "the agreement page", "room-login-agreement");
    closeWithItsButton(page);
    tap(sheet->loginBtn());
    step(1);
    stripWithBarUnder(qobject_cast<ui::NavigationController *>(sheet->presentedViewController()),
                      "the phone form", nullptr); // pictured as room-login-phone-form
    zorvtest::logInSampleUser(service);
    step(1);
    backInTheRoom();

    // Logged in, the gift panel's 充值 raises recharge over the room, which goes under it.
    tap(room->chatToolBar()->chatToolBar()->giftBtn());
    step(0.5);
    ZVGiftPanelView *panel = nullptr;
    for (auto *shown : window->findChildren<ZVGiftPanelView *>())
        panel = shown->isVisible() ? shown : panel;
    ASSERT_NE(panel, nullptr);
    tap(panel->footerView()->rechargeBtn());
    step(1);
    auto *recharge = qobject_cast<ui::NavigationController *>(root->presentedViewController());
    stripWithBarUnder(recharge, "recharge", "room-recharge");
    closeWithItsButton(recharge);
    backInTheRoom();

    // The anchor page from the banner's avatar: the room goes to its window, the page has the strip.
    tap(room->anchorBanner()->icon());
    step(1);
    auto *tab =
        qobject_cast<ui::NavigationController *>(delegate->appRootViewController()->selectedViewController());
    stripWithBarUnder(tab, "the anchor page", "room-anchor-page");
    EXPECT_TRUE(ZVDraggableManager::manager().isSmall());
    tab->popViewControllerAnimated(false);
    step(0.5);
    tap(room->playerView());
    step(1);
    EXPECT_FALSE(ZVDraggableManager::manager().isSmall());
    backInTheRoom();
    leaveRoom();
    expectWindowClearAndTabsAnswer();
}
