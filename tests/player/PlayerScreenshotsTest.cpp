// Real playback in the room screen against the stand-in service, and pictures of the player's
// screens for people to look at (scripts/screenshots writes them when ZORV_SCREENSHOT_DIR is set).
#include "app/net/ZVHTTPAPIManager.h"
#include "app/settings/ZVSettingsStore.h"
#include "platform/im/RCTextMessage.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "player/QVBrightnessView.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/QVPlayerView.h"
#include "player/SourcequalityView.h"
#include "room/ZVLivingRoomViewController.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void save(const QString &name) {
    QCoreApplication::processEvents();
    const QPixmap shot = ui::Screen::mainScreen().grab();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("ZORV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

class RootScreen : public ui::ViewController {};

class RoomPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(QVMediaModule::media(), nullptr);
        ASSERT_TRUE(sandbox.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(sandbox.baseUrl()));
        window = new ui::Window;
        window->setRootViewController(new RootScreen);
        window->makeKeyAndVisible();
        ui::Screen::mainScreen().show();
        view = QVPlayerView::sharedPlayerView();
    }
    void TearDown() override {
        if (ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom())
            room->leaveLivingRoom();
        view->resetPlayer();
        view->dataManager()->removeAllCachedStreams();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        delete window;
    }
    bool waitForState(int state, int timeout_ms = 15000) {
        return QTest::qWaitFor([&] { return view->state() == state; }, timeout_ms);
    }
    void open(const QString &roomId) { ZVLivingRoomViewController::presentRoom(roomId); }

    SandboxServer sandbox;
    ui::Window *window = nullptr;
    QVPlayerView *view = nullptr;
};

} // namespace

TEST_F(RoomPlayback, PlaysStallsAndRecovers) {
    open(QStringLiteral("10001"));
    ASSERT_NE(ZVLivingRoomViewController::currentRoom(), nullptr);
    ASSERT_TRUE(waitForState(4));
    EXPECT_EQ(view->parentWidget(), ZVLivingRoomViewController::currentRoom()->view());

    StreamService *streams = StreamService::of(sandbox);
    ASSERT_NE(streams, nullptr);
    streams->setPaused(true);
    ASSERT_TRUE(waitForState(3));
    streams->setPaused(false);
    ASSERT_TRUE(waitForState(4));
}

TEST_F(RoomPlayback, ConnectionFailureFetchesTheAddressAgain) {
    open(QStringLiteral("10001"));
    ASSERT_TRUE(waitForState(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 3000));
    // The stream's server goes away: the player reports a connection failure and the view
    // asks for the room's address again, then plays it.
    QUrl closed = view->videoURL();
    closed.setPort(9);
    view->player()->reloadWithFlush(closed);
    bool recovering = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            recovering = recovering || view->isRequestServiceLivingStatus() || view->state() == 2;
            return recovering && view->state() == 4;
        },
        20000));
    EXPECT_EQ(view->videoURL().port(), sandbox.httpPort());
}

TEST_F(RoomPlayback, Screenshots) {
    open(QStringLiteral("10001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->state() == 2 || view->state() == 4; }, 10000));
    save(QStringLiteral("player-loading"));
    ASSERT_TRUE(waitForState(4));
    QTest::qWait(500);
    save(QStringLiteral("player-playing"));

    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    ASSERT_EQ(view->currentScreenPattern(), 2);
    QTest::qWait(700); // entering the pattern fades the bars out; a tap brings them back
    view->tapAction(3);
    for (const char *line : {"前方高能", "666666", "主播好强", "这波操作可以", "来了来了"})
        view->controlView()->autoSendBarrage(RCTextMessage::messageWithContent(QString::fromUtf8(line)));
    QTest::qWait(1500);
    save(QStringLiteral("player-landscape"));
    view->sourcequalityActioin();
    save(QStringLiteral("player-picker"));
    view->controlView()->sourequalityView()->handleTapAction();
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);

    view->setState(0);
    save(QStringLiteral("player-failure"));
    ZVLivingRoomViewController::currentRoom()->leaveLivingRoom();
    QTest::qWait(1000);

    open(QStringLiteral("10012"));
    ASSERT_TRUE(waitForState(6));
    save(QStringLiteral("player-ended"));
    ZVLivingRoomViewController::currentRoom()->leaveLivingRoom();
    QTest::qWait(1000);

    ReachabilityMonitor::sharedMonitor().startMonitoring();
    ScopedNetworkStatus cellular(NetworkStatus::ViaCellular);
    ZVSettingsStore::sharedInstance().setIsTipNoWIFI(true);
    open(QStringLiteral("10001"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 10000));
    QTest::qWait(1000);
    save(QStringLiteral("player-cellular-prompt"));
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(0);
    // The prompt fades out before the window under it takes touches again.
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::AlertBase::visibleAlerts().isEmpty(); }, 3000));
    ReachabilityMonitor::sharedMonitor().stopMonitoring();
}
