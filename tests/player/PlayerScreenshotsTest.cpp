// Real playback in the room screen against the stand-in service, and pictures of the player's
// screens for people to look at (scripts/screenshots writes them when ZORV_SCREENSHOT_DIR is set).
#include "ScreenState.h"
#include "Screenshot.h"
#include "StandInPorts.h"
#include "TestHttpServer.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/settings/ZVSettingsStore.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "platform/im/RCTextMessage.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayStatusView.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/QVPlayerView.h"
#include "player/SourcequalityView.h"
#include "player/barrage/Driftloom.h"
#include "room/ZVLivingRoomViewController.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void save(const QString &name) {
    EXPECT_TRUE(zorvtest::saveScreenshot(name)) << name.toStdString();
}

class RootScreen : public ui::ViewController {};

class RealPlayback : public ::testing::Test {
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
        zorvtest::clearScreenState();
        delete window;
    }
    bool waitForState(int state, int timeout_ms = 15000) {
        return QTest::qWaitFor([&] { return view->state() == state; }, timeout_ms);
    }
    // The room has slid in and fills the screen.
    static bool roomInPlace() {
        return QTest::qWaitFor(
            [] {
                ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
                return room && ui::frame(room->view()) == QRectF(0, 0, 375, 667);
            },
            5000);
    }
    // Leaves the room and lets it slide out.
    static void leave() {
        ZVLivingRoomViewController::currentRoom()->leaveLivingRoom();
        EXPECT_TRUE(
            QTest::qWaitFor([] { return ZVLivingRoomViewController::currentRoom() == nullptr; }, 5000));
        zorvtest::animationsEnded();
    }
    // The presenter takes no room while the last one still slides in: ask until it does.
    void open(const QString &roomId) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ZVLivingRoomViewController::presentRoom(roomId);
                ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
                return room && room->roomID() == roomId;
            },
            5000));
    }
    // A test control of the stand-in service, answered with its envelope's error code.
    int control(const QString &path, const QJsonObject &params) {
        return zorvtest::standInControl(sandbox, path, params);
    }
    // What the address source now answers for the room in play.
    std::optional<ZVError> fetchAddress() {
        QVPlayerDataManager *source = view->dataManager();
        source->removeAllCachedStreams();
        std::optional<ZVError> failure;
        bool done = false;
        source->streamUrlForQualitytag(
            source->qualityTag(), [&](const QString &) { done = true; },
            [&](const ZVError &error) {
                failure = error;
                done = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        return failure;
    }

    SandboxServer sandbox;
    ui::Window *window = nullptr;
    QVPlayerView *view = nullptr;
};

} // namespace

TEST_F(RealPlayback, PlaysStallsAndRecovers) {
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

TEST_F(RealPlayback, ConnectionFailureFetchesTheAddressAgain) {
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

// The stand-in's sample rooms with a portrait and a square picture prefer portrait full screen;
// a wide one turns to landscape.
TEST_F(RealPlayback, ThePicturesShapeChoosesTheFullScreenPattern) {
    struct Row {
        const char *room;
        QSize size;
        int prefered;
        int afterFullScreen;
    };
    for (const Row &row :
         {Row{"10013", {180, 320}, 3, 3}, Row{"10014", {240, 240}, 3, 3}, Row{"10001", {320, 180}, 2, 2}}) {
        SCOPED_TRACE(row.room);
        open(QString::fromLatin1(row.room));
        ASSERT_TRUE(waitForState(4));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->preferedFullScreenPattern() != 0; }, 5000));
        EXPECT_EQ(view->player()->naturalSize(), row.size);
        EXPECT_EQ(view->preferedFullScreenPattern(), row.prefered);
        view->fullScreenAction();
        EXPECT_EQ(view->currentScreenPattern(), row.afterFullScreen);
        view->backButtonAction();
        EXPECT_EQ(view->currentScreenPattern(), 1);
    }
}

// Only network addresses are played: any other scheme fails the stream (state 0).
TEST_F(RealPlayback, AnAddressOfAnotherSchemeIsRefused) {
    open(QStringLiteral("10001"));
    ASSERT_TRUE(waitForState(4));
    for (const char *address : {"file:///etc/passwd", "ftp://127.0.0.1/live.flv", "data:text/plain,x"}) {
        SCOPED_TRACE(address);
        view->setVideoURL(QUrl(QString::fromLatin1(address)));
        EXPECT_TRUE(waitForState(0, 5000));
    }
}

// A recording from a plain file server (no ranges), a clip or a playlist that declares its end,
// plays to its end and stops there: nothing asks for its address again as for a lost live stream.
TEST_F(RealPlayback, ARecordingServedWithoutRangesStopsAtItsEnd) {
    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    files.setHandler([](const zorvtest::TestHttpServer::Request &r) {
        QFile file(QStringLiteral(ZORV_STREAM_DIR "/258") + r.path);
        zorvtest::TestHttpServer::Response resp;
        resp.contentType = "application/octet-stream";
        if (file.open(QIODevice::ReadOnly))
            resp.body = file.readAll();
        else
            resp.status = 404;
        return resp;
    });
    auto room = std::make_shared<IdsFeedItem>();
    room->setJump_id(QStringLiteral("10001"));
    view->dataManager()->setAnchorRoomModel(room);
    for (const char *path : {"/clip.flv", "/clip.m3u8"}) {
        SCOPED_TRACE(path);
        sandbox.requestLog().clear();
        files.clearRequests();
        view->setVideoURL(QUrl(files.baseUrl() + QLatin1String(path)));
        ASSERT_TRUE(waitForState(4));
        ASSERT_TRUE(waitForState(5, 20000));
        // A lost live stream's first fetch would go at once.
        EXPECT_FALSE(sandbox.requestLog().waitFor(QVPlayerDataManager::kPlayUrlPath, 1, 3000));
        EXPECT_EQ(view->state(), 5);
        EXPECT_FALSE(view->isStreamRetryPending());
        view->resetPlayer();
    }
}

TEST_F(RealPlayback, StandInStallsAndEndsOneRoom) {
    open(QStringLiteral("10001"));
    ASSERT_TRUE(waitForState(4));
    const QString path = QStringLiteral("/sandbox/player/stream");
    ASSERT_EQ(control(path, {{"room_id", "10001"}, {"stall", 1}}), 0);
    ASSERT_TRUE(waitForState(3));
    ASSERT_EQ(control(path, {{"room_id", "10001"}, {"stall", 0}}), 0);
    ASSERT_TRUE(waitForState(4));

    // The broadcast ends: the stream closes, the player asks for the address again and the
    // service's answer shows the end.
    ASSERT_EQ(control(path, {{"room_id", "10001"}, {"end", 1}}), 0);
    ASSERT_TRUE(waitForState(6));
    std::optional<ZVError> ended = fetchAddress();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->code, 121000);
    ASSERT_EQ(control(path, {{"room_id", "10001"}, {"end", 0}}), 0);
    EXPECT_FALSE(fetchAddress());

    for (const QJsonObject &bad : {QJsonObject{}, QJsonObject{{"stall", 2}}, QJsonObject{{"end", 1}},
                                   QJsonObject{{"room_id", "10001"}, {"end", "yes"}}})
        EXPECT_EQ(control(path, bad), 100001) << QJsonDocument(bad).toJson().toStdString();
}

namespace {

// The luminance of the screen behind a text of the status (its own glyphs and their edges left
// out: the pixels that do not change when the text is drawn again without it), darkest and
// brightest.
struct Behind {
    int darkest = 255;
    int brightest = 0;
};
Behind behindText(ui::Label *text) {
    const QSize size = text->sizeThatFits(QSizeF(text->width(), 0)).toSize();
    const QRect inLabel = QStyle::alignedRect(Qt::LeftToRight, text->alignment(), size, text->rect());
    const QRect where(text->mapTo(&ui::Screen::mainScreen(), inLabel.topLeft()), inLabel.size());
    QCoreApplication::processEvents();
    const QImage shown = ui::Screen::mainScreen().grab(where).toImage();
    text->hide();
    const QImage without = ui::Screen::mainScreen().grab(where).toImage();
    text->show();
    Behind behind;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == without.pixel(x, y)) {
                const int grey = qGray(without.pixel(x, y));
                behind.darkest = std::min(behind.darkest, grey);
                behind.brightest = std::max(behind.brightest, grey);
            }
    return behind;
}

// White text keeps a contrast of 4.5:1 over a grey up to this one.
constexpr int kBrightestBehindWhiteText = 118;

} // namespace

// The status's white texts read over whatever the player shows: over the loading picture (a room
// opened while its service is away says "网络异常" there) its logo does not show through them, and
// over a bright frame of the stream they stay on a dark ground.
TEST_F(RealPlayback, TheStatusReadsOverTheLoadingPictureAndOverABrightFrame) {
    QVPlayStatusView *status = view->controlView()->activity();
    view->dataManager()->removeAllCachedStreams();
    sandbox.stop();
    open(QStringLiteral("10001"));
    EXPECT_TRUE(roomInPlace());
    ASSERT_TRUE(waitForState(1));
    zorvtest::animationsEnded();
    ASSERT_EQ(status->subStatusLabel()->text(), QStringLiteral("网络异常"));
    const Behind loading = behindText(status->subStatusLabel());
    EXPECT_LE(loading.brightest, kBrightestBehindWhiteText);
    EXPECT_LE(loading.brightest - loading.darkest, 16) << "the loading picture's logo shows through";
    leave();
    ASSERT_TRUE(sandbox.start(sandbox.ports()));

    open(QStringLiteral("10001"));
    ASSERT_TRUE(waitForState(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(zorvtest::showsPicture(view)); }, 5000));
    // The stream stalls: the last frame stays, under "视频缓冲中...".
    StreamService::of(sandbox)->setPaused(true);
    const auto resume = qScopeGuard([&] { StreamService::of(sandbox)->setPaused(false); });
    ASSERT_TRUE(waitForState(3));
    ASSERT_EQ(status->subStatusLabel()->text(), QStringLiteral("视频缓冲中..."));
    EXPECT_LE(behindText(status->subStatusLabel()).brightest, kBrightestBehindWhiteText);
}

// Pictures of the player's states for people to look at (scripts/screenshots): the states
// themselves are checked by the tests above.
TEST_F(RealPlayback, Screenshots) {
    ZORV_PICTURES_ONLY();
    // The room's chat joins the stand-in's relay, as in the client (no chat error on the pictures).
    ASSERT_TRUE(zorvtest::nameStandInPorts(sandbox));
    const auto restore = qScopeGuard([] { LaunchOptions::current() = LaunchOptions(); });
    // The stream held back, so the room stays loading while it slides in.
    const QString stream = QStringLiteral("/sandbox/player/stream");
    ASSERT_EQ(control(stream, {{"room_id", "10001"}, {"stall", 1}}), 0);
    open(QStringLiteral("10001"));
    EXPECT_TRUE(roomInPlace());
    ASSERT_TRUE(waitForState(2)); // once the room's stream address is in
    zorvtest::animationsEnded();  // the slide in
    EXPECT_EQ(view->state(), 2);
    save(QStringLiteral("player-loading"));
    ASSERT_EQ(control(stream, {{"room_id", "10001"}, {"stall", 0}}), 0);
    ASSERT_TRUE(waitForState(4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(zorvtest::showsPicture(view)); }, 5000));
    save(QStringLiteral("player-playing"));
    // The stream stalls over a bright frame: the status on its plate.
    StreamService::of(sandbox)->setPaused(true);
    ASSERT_TRUE(waitForState(3));
    save(QStringLiteral("player-buffering"));
    StreamService::of(sandbox)->setPaused(false);
    ASSERT_TRUE(waitForState(4));

    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    ASSERT_EQ(view->currentScreenPattern(), 2);
    zorvtest::animationsEnded(); // entering the pattern fades the bars out; a tap brings them back
    view->tapAction(3);
    for (const char *line : {"前方高能", "666666", "主播好强", "这波操作可以", "来了来了"})
        view->controlView()->autoSendBarrage(RCTextMessage::messageWithContent(QString::fromUtf8(line)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->controlView()->danmuView()->spritesNumberWithName() >= 3; }, 5000));
    zorvtest::animationsEnded();
    save(QStringLiteral("player-landscape"));
    view->sourcequalityActioin();
    save(QStringLiteral("player-picker"));
    view->controlView()->sourequalityView()->handleTapAction();
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);

    view->setState(0);
    save(QStringLiteral("player-failure"));
    leave();

    open(QStringLiteral("10012"));
    ASSERT_TRUE(waitForState(6));
    zorvtest::animationsEnded();
    save(QStringLiteral("player-ended"));
    leave();

    // A room opened while its service is away: "网络异常" over the loading picture.
    view->dataManager()->removeAllCachedStreams();
    sandbox.stop();
    open(QStringLiteral("10002"));
    ASSERT_TRUE(waitForState(1));
    zorvtest::animationsEnded();
    save(QStringLiteral("player-service-away"));
    leave();
    ASSERT_TRUE(sandbox.start(sandbox.ports()));

    ReachabilityMonitor::sharedMonitor().startMonitoring();
    ScopedNetworkStatus cellular(NetworkStatus::ViaCellular);
    ZVSettingsStore::sharedInstance().setIsTipNoWIFI(true);
    view->forgetCellularAnswerForTesting(); // a test that accepted it may have run before
    open(QStringLiteral("10001"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 10000));
    zorvtest::animationsEnded();
    save(QStringLiteral("player-cellular-prompt"));
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(0);
    // The prompt fades out before the window under it takes touches again.
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::AlertBase::visibleAlerts().isEmpty(); }, 3000));
    ReachabilityMonitor::sharedMonitor().stopMonitoring();
    ZVSettingsStore::sharedInstance().setIsTipNoWIFI(false);
    leave();

    // The portrait room full screen, with the quality sheet up.
    open(QStringLiteral("10013"));
    ASSERT_TRUE(waitForState(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->preferedFullScreenPattern() == 3; }, 5000));
    view->fullScreenAction();
    ASSERT_EQ(view->currentScreenPattern(), 3);
    zorvtest::animationsEnded();
    view->tapAction(3);
    zorvtest::animationsEnded();
    save(QStringLiteral("player-full-portrait"));
    view->sourcequalityActioin();
    ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 3000));
    zorvtest::animationsEnded();
    save(QStringLiteral("player-full-portrait-sheet"));
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::AlertBase::visibleAlerts().isEmpty(); }, 3000));
}
