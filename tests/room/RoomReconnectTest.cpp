// A room whose service goes away and comes back on the same ports: the stream, the chat and the
// heartbeat each come back by themselves, their retries on the manual clock and their traffic
// over real sockets; a room left while the service was away asks for nothing when it returns.

#include "LaunchedServices.h"
#include "RoomScreenFixture.h"

#include "player/QVPlayStatusView.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/heartbeat/ZVSocketManager.h"
#include "sandbox/HeartbeatServer.h"

using namespace roomtest;

namespace {

const QString kReconnectRoom = QStringLiteral("10001");
const QString kReconnectChatRoom = QStringLiteral("chat10001");
const QString kConnected = QStringLiteral("弹幕连接成功");
const QString kReconnecting = QStringLiteral("加入直播间出错了,正在尝试重连...");

class RoomReconnect : public RoomScreen {
protected:
    void SetUp() override {
        RoomScreen::SetUp();
        ASSERT_TRUE(launchWithServices(service.server));
        heartbeat = HeartbeatServer::of(service.server);
        ASSERT_NE(heartbeat, nullptr);
        // An earlier test may have left the room's addresses in the player's cache.
        QVPlayerView::sharedPlayerView()->dataManager()->removeAllCachedStreams();
    }
    void TearDown() override {
        RoomScreen::TearDown();
        LaunchOptions::current() = LaunchOptions();
    }

    // Room 10001 open, its stream playing, its chat room joined and its heartbeat answered.
    ZVLivingRoomViewController *openLiveRoom() {
        ZVLivingRoomViewController *room = open(kReconnectRoom);
        if (!room)
            return nullptr;
        return runUntil(30, [&] { return isBack(room); }) ? room : nullptr;
    }
    bool isBack(ZVLivingRoomViewController *room) {
        return room->playerView()->state() == QVPlayerView::StatePlaying &&
               service.relay->memberCount(kReconnectChatRoom) == 1 && lastChatStatus(room) == kConnected &&
               heartbeat->watchers(kReconnectRoom) == 1;
    }
    // The last of the room's own connection lines on the chat list.
    static QString lastChatStatus(ZVLivingRoomViewController *room) {
        const QStringList lines = visibleLines(room);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (*it == kConnected || *it == kReconnecting || *it == QStringLiteral("弹幕连接中..."))
                return *it;
        return {};
    }
    // Moves the clock on in half-second steps, giving real sockets time between the steps, until
    // `done` holds or `seconds` have passed; then waits for what the last steps set going.
    bool runUntil(double seconds, const std::function<bool()> &done) {
        for (double t = 0; t < seconds && !done(); t += 0.5) {
            clock->advance(0.5);
            QTest::qWait(30);
        }
        return QTest::qWaitFor(done, 15000);
    }
    // As runUntil for a fixed time, keeping the texts of the toasts that showed meanwhile.
    void runFor(double seconds) {
        for (double t = 0; t < seconds; t += 0.5) {
            clock->advance(0.5);
            QTest::qWait(10);
            for (QWidget *bar : TipManager::bars())
                for (const QLabel *label : bar->findChildren<QLabel *>())
                    toasts.insert(label->text());
        }
    }

    HeartbeatServer *heartbeat = nullptr;
    QSet<QString> toasts;
};

} // namespace

// Away for a blip or for two minutes: while away the chat list says it is reconnecting and the
// video "network failed" in the program's words; within 30 s of the return the stream is asked
// for again and plays, the chat room is joined again and lines come through, and the heartbeat
// answers.
TEST_F(RoomReconnect, EachConnectionComesBackWithinThirtySecondsOfTheServicesReturn) {
    for (const double away : {12.0, 120.0}) {
        SCOPED_TRACE(away);
        ZVLivingRoomViewController *room = openLiveRoom();
        ASSERT_NE(room, nullptr);
        QVPlayerView *player = room->playerView();
        QVPlayStatusView *status = player->controlView()->activity();
        SandboxRequestLog &log = service.server.requestLog();

        service.server.stop();
        ASSERT_TRUE(runUntil(10, [&] {
            return lastChatStatus(room) != kConnected &&
                   player->state() == QVPlayerView::StateNetworkFailed &&
                   heartbeat->watchers(kReconnectRoom) == 0;
        }));
        toasts.clear();
        runFor(away - 10);
        // Each failed chat connect says so, in the program's words.
        EXPECT_TRUE(toasts.contains(QStringLiteral("网络异常，请稍后重试")));
        EXPECT_FALSE(toasts.contains(QStringLiteral("Connection refused")));
        EXPECT_NE(lastChatStatus(room), kConnected);
        EXPECT_TRUE(visibleLines(room).contains(kReconnecting));
        EXPECT_EQ(player->state(), QVPlayerView::StateNetworkFailed);
        EXPECT_EQ(status->subStatusLabel()->text(), QStringLiteral("网络异常"));
        EXPECT_TRUE(status->statusLabel()->text().isEmpty()) << status->statusLabel()->text().toStdString();
        EXPECT_TRUE(status->statusBtn()->isEnabled());

        const int addressesBefore = log.count(QVPlayerDataManager::kPlayUrlPath);
        ASSERT_TRUE(service.server.start(service.server.ports()));
        ASSERT_TRUE(runUntil(30, [&] { return isBack(room); }))
            << "state " << player->state() << ", chat members "
            << service.relay->memberCount(kReconnectChatRoom) << ", chat status "
            << lastChatStatus(room).toStdString() << ", heartbeat watchers "
            << heartbeat->watchers(kReconnectRoom);
        EXPECT_GT(log.count(QVPlayerDataManager::kPlayUrlPath), addressesBefore);

        auto viewer = joinAs("20050", kReconnectChatRoom);
        const QString text = QStringLiteral("回来了 %1").arg(away);
        say(*viewer, kReconnectChatRoom, text);
        ASSERT_TRUE(poolUntil([&] { return visibleLines(room).contains(text); }));
        viewer.reset();
        save(QStringLiteral("room-back-after-%1s").arg(int(away)));

        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }
}

// Left while its service is away, a room asks for nothing when the service returns: no address,
// no chat token or chat connection, no heartbeat.
TEST_F(RoomReconnect, ARoomLeftWhileItsServiceIsAwayAsksForNothingWhenItReturns) {
    ZVLivingRoomViewController *room = openLiveRoom();
    ASSERT_NE(room, nullptr);
    QPointer<ZVLivingRoomViewController> guard(room);
    QVPlayerView *player = room->playerView();
    service.server.stop();
    ASSERT_TRUE(runUntil(10, [&] { return player->state() == QVPlayerView::StateNetworkFailed; }));
    runFor(5);
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || guard->isQuit(); }, 5000));

    SandboxRequestLog &log = service.server.requestLog();
    const int requests = int(log.entries().size());
    ASSERT_TRUE(service.server.start(service.server.ports()));
    runFor(60);
    QTest::qWait(200);
    QStringList asked;
    for (const auto &entry : log.entries().mid(requests))
        asked << entry.path;
    EXPECT_TRUE(asked.isEmpty()) << asked.join(' ').toStdString();
    EXPECT_EQ(service.relay->memberCount(kReconnectChatRoom), 0);
    EXPECT_EQ(heartbeat->watchers(kReconnectRoom), 0);
    EXPECT_FALSE(ZVSocketManager::manager().zorvheartActive());
    EXPECT_FALSE(player->isStreamRetryPending());
}
