// A room whose service goes away and comes back on the same ports: the stream (FLV and HLS), the
// chat and the heartbeat each come back by themselves, their retries on the manual clock and their
// traffic over real sockets; a stalled stream comes back; a room opened while its service is away
// waits for it and says so; a room left while the service was away asks for nothing when it
// returns.

#include "LaunchedServices.h"
#include "RoomScreenFixture.h"

#include "app/router/ZVShellRouter.h"
#include "discovery/HomeViewModel.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "player/QVPlayStatusView.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/heartbeat/ZVSocketManager.h"
#include "sandbox/HeartbeatServer.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/StreamService.h"

#include <QElapsedTimer>

using namespace roomtest;

namespace {

const QString kFlvRoom = QStringLiteral("10001");
const QString kHlsRoom = QStringLiteral("10002");
const QString kConnected = QStringLiteral("弹幕连接成功");
const QString kReconnecting = QStringLiteral("加入直播间出错了,正在尝试重连...");
const QString kBuffering = QStringLiteral("视频缓冲中...");
const QString kNetworkFailed = QStringLiteral("网络异常");
const QString kOutOfReach = QStringLiteral("网络异常，请稍后重试");

QString chatRoomOf(const QString &roomId) {
    return QStringLiteral("chat") + roomId;
}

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

    // The room open, its stream playing, its chat room joined and its heartbeat answered.
    ZVLivingRoomViewController *openLiveRoom(const QString &roomId) {
        ZVLivingRoomViewController *room = open(roomId);
        if (!room)
            return nullptr;
        return runUntil(30, [&] { return isBack(room, roomId); }) ? room : nullptr;
    }
    bool isBack(ZVLivingRoomViewController *room, const QString &roomId) {
        return room->playerView()->state() == QVPlayerView::StatePlaying &&
               service.relay->memberCount(chatRoomOf(roomId)) == 1 && lastChatStatus(room) == kConnected &&
               heartbeat->watchers(roomId) == 1;
    }
    std::string whyNotBack(ZVLivingRoomViewController *room, const QString &roomId) {
        return QStringLiteral("state %1, chat members %2, chat status %3, heartbeat watchers %4")
            .arg(room->playerView()->state())
            .arg(service.relay->memberCount(chatRoomOf(roomId)))
            .arg(lastChatStatus(room))
            .arg(heartbeat->watchers(roomId))
            .toStdString();
    }
    // The last of the room's own connection lines on the chat list.
    static QString lastChatStatus(ZVLivingRoomViewController *room) {
        const QStringList lines = visibleLines(room);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (*it == kConnected || *it == kReconnecting || *it == QStringLiteral("弹幕连接中..."))
                return *it;
        return {};
    }
    // How many of the room's own connection lines the pool holds.
    static int connectionLines() {
        const QStringList texts = poolTexts();
        return int(texts.count(kConnected) + texts.count(kReconnecting) +
                   texts.count(QStringLiteral("弹幕连接中...")));
    }
    // Takes the service away under a playing room until its video says the stream is lost.
    bool takeTheServiceAway(QVPlayerView *player) {
        service.server.stop();
        return runUntil(10, [&] { return player->state() == QVPlayerView::StateNetworkFailed; });
    }
    // The room's information could not be had: it waits for its service, saying so.
    static bool waitsOutOfReach(QVPlayerView *player) {
        return player->isWaitingForRoom() && player->state() == QVPlayerView::StateNetworkFailed;
    }
    // Whether the video tells the viewer that the stream is being got back: loading or buffering,
    // or a failure ("网络异常", "视频获取失败") with a tap that tries again. Never a still picture
    // with nothing on it.
    static bool saysTheStreamIsComingBack(QVPlayerView *player) {
        const QVPlayStatusView *status = player->controlView()->activity();
        const QString says = status->subStatusLabel()->text();
        return !status->isHidden() && (says == kBuffering || says == QStringLiteral("视频加载中...") ||
                                       ((says == kNetworkFailed || says == QStringLiteral("视频获取失败")) &&
                                        status->statusBtn()->isEnabled()));
    }
    // Moves the clock on in half-second steps, giving real sockets time between the steps, until
    // `done` holds or `seconds` have passed; then waits for what the last steps set going.
    bool runUntil(double seconds, const std::function<bool()> &done) {
        for (double t = 0; t < seconds && !done(); t += 0.5) {
            clock->advance(0.5);
            QTest::qWait(30);
            noteToasts();
        }
        return QTest::qWaitFor(done, 15000);
    }
    // Keeps the texts of the toasts on screen, and of each toast bar once, when first seen.
    void noteToasts() {
        for (QWidget *bar : TipManager::bars()) {
            const bool seen = std::any_of(seenBars.cbegin(), seenBars.cend(),
                                          [bar](const QPointer<QWidget> &seen) { return seen == bar; });
            if (!seen)
                seenBars << bar;
            for (const QLabel *label : bar->findChildren<QLabel *>()) {
                toasts.insert(label->text());
                if (!seen)
                    told << label->text();
            }
        }
    }
    // As runUntil for a fixed time, keeping the texts of the toasts that showed meanwhile and
    // checking `each` at every step.
    void runFor(double seconds, const std::function<void()> &each = {}) {
        for (double t = 0; t < seconds; t += 0.5) {
            clock->advance(0.5);
            QTest::qWait(10);
            noteToasts();
            if (each)
                each();
        }
    }
    // Runs the manual clock along with the real one (the stream's own time-outs are real) until
    // `done` holds or `seconds` have passed, checking `each` at every step.
    bool runInRealTime(double seconds, const std::function<bool()> &done, const std::function<void()> &each) {
        QElapsedTimer real;
        real.start();
        double moved = 0;
        while (real.elapsed() < seconds * 1000 && !(done && done())) {
            QTest::qWait(50);
            const double now = real.elapsed() / 1000.0;
            clock->advance(now - moved);
            moved = now;
            each();
        }
        return !done || done();
    }

    HeartbeatServer *heartbeat = nullptr;
    QSet<QString> toasts; // the texts of the toasts seen
    QList<QPointer<QWidget>> seenBars;
    QStringList told; // the text of every toast seen, once a toast, in order
};

} // namespace

// Away for a blip or for two minutes, under an FLV room and an HLS room: while away the chat list
// says it is reconnecting and the video "network failed" in the program's words; within 30 s of
// the return the stream is asked for again and plays, the chat room is joined again and lines come
// through, and the heartbeat answers. Each return starts the rhythms over, so a second outage in
// the same room is met from their first spacing.
TEST_F(RoomReconnect, EachConnectionComesBackWithinThirtySecondsOfTheServicesReturn) {
    for (const QString &roomId : {kFlvRoom, kHlsRoom})
        for (const double away : {12.0, 120.0}) {
            SCOPED_TRACE(QStringLiteral("room %1, away %2 s").arg(roomId).arg(away).toStdString());
            ZVLivingRoomViewController *room = openLiveRoom(roomId);
            ASSERT_NE(room, nullptr);
            QVPlayerView *player = room->playerView();
            QVPlayStatusView *status = player->controlView()->activity();
            SandboxRequestLog &log = service.server.requestLog();

            for (const double outage : {away, 12.0}) {
                const int linesBefore = connectionLines();
                service.server.stop();
                told.clear();
                ASSERT_TRUE(runUntil(10, [&] {
                    return lastChatStatus(room) != kConnected &&
                           player->state() == QVPlayerView::StateNetworkFailed &&
                           heartbeat->watchers(roomId) == 0;
                }));
                bool silent = false;
                runFor(outage - 10, [&] { silent = silent || !saysTheStreamIsComingBack(player); });
                EXPECT_FALSE(silent) << "a still picture with nothing on it";
                // The outage is told once, in the program's words, not at each failed try of the chat.
                EXPECT_EQ(told, QStringList{kOutOfReach}) << told.join(' ').toStdString();
                EXPECT_NE(lastChatStatus(room), kConnected);
                EXPECT_TRUE(visibleLines(room).contains(kReconnecting));
                EXPECT_EQ(player->state(), QVPlayerView::StateNetworkFailed);
                if (roomId == kHlsRoom && outage == away && away == 12.0)
                    save(QStringLiteral("room-hls-stream-lost"));
                EXPECT_EQ(status->subStatusLabel()->text(), kNetworkFailed);
                EXPECT_TRUE(status->statusLabel()->text().isEmpty())
                    << status->statusLabel()->text().toStdString();
                EXPECT_TRUE(status->statusBtn()->isEnabled());

                const int addressesBefore = log.count(QVPlayerDataManager::kPlayUrlPath);
                ASSERT_TRUE(service.server.start(service.server.ports()));
                ASSERT_TRUE(runUntil(30, [&] { return isBack(room, roomId); })) << whyNotBack(room, roomId);
                // The chat list tells the outage, not its tries: one line as it went, one as it came.
                EXPECT_LE(connectionLines() - linesBefore, 2);
                EXPECT_GT(log.count(QVPlayerDataManager::kPlayUrlPath), addressesBefore);
                runFor(RetryRhythm::kHeldSeconds);
                EXPECT_EQ(room->retryInitChatRoomCount(), 1) << "the chat's rhythm starts over once it held";
            }

            auto viewer = joinAs("20050", chatRoomOf(roomId));
            const QString text = QStringLiteral("回来了 %1").arg(away);
            say(*viewer, chatRoomOf(roomId), text);
            ASSERT_TRUE(poolUntil([&] { return visibleLines(room).contains(text); }));
            viewer.reset();
            if (roomId == kFlvRoom)
                save(QStringLiteral("room-back-after-%1s").arg(int(away)));

            room->leaveLivingRoom();
            animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
            ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
        }
}

// After an outage the service answers the stream's address with something that is not now: an
// error of its own (100500 服务繁忙), a list without addresses, no data, or garbage. The video says
// what is known (the service's words, or that the stream could not be had; not that the network
// failed) with a tap that asks at once, and once the service answers well the stream plays
// within 30 s without a tap.
TEST_F(RoomReconnect, EachAnswerThatIsNotNowLeadsBackToTheStreamWithoutATap) {
    const QString path = QVPlayerDataManager::kPlayUrlPath;
    auto fault = [&](SandboxFaults::Kind kind) {
        return [this, path, kind] {
            SandboxFaults::Fault f;
            f.path = path;
            f.kind = kind;
            f.code = 100500;
            f.message = QStringLiteral("服务繁忙");
            f.count = 100000;
            service.server.http().faults().add(f);
        };
    };
    const struct {
        const char *what;
        std::function<void()> answer;
        std::function<void()> mend;
        QString says;
    } cases[] = {
        {"busy", fault(SandboxFaults::Kind::Envelope), [this] { service.server.http().faults().clear(); },
         QStringLiteral("服务繁忙")},
        {"no addresses", [this] { setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("empty")); },
         [this] { setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("clear")); },
         QStringLiteral("视频获取失败")},
        {"data null",
         [this, path] {
             service.server.http().route(path, [](const SandboxRequest &, SandboxReply reply) {
                 reply.sendJson(Envelope::ok(QJsonValue(QJsonValue::Null)));
             });
         },
         [this] { installStreamAddressRoutes(service.server); }, QStringLiteral("视频获取失败")},
        {"garbage", fault(SandboxFaults::Kind::Garbage), [this] { service.server.http().faults().clear(); },
         QStringLiteral("视频获取失败")},
    };
    SandboxRequestLog &log = service.server.requestLog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
        ASSERT_NE(room, nullptr);
        QVPlayerView *player = room->playerView();
        QVPlayStatusView *status = player->controlView()->activity();
        ASSERT_TRUE(takeTheServiceAway(player));
        runFor(10);

        c.answer();
        const int before = log.count(path);
        ASSERT_TRUE(service.server.start(service.server.ports()));
        const auto saysItsWords = [&] {
            return log.count(path) > before && player->state() == QVPlayerView::StateFailed &&
                   !status->isHidden() && status->subStatusLabel()->text() == c.says &&
                   status->statusBtn()->isEnabled();
        };
        ASSERT_TRUE(runUntil(30, saysItsWords))
            << "state " << player->state() << ": " << status->subStatusLabel()->text().toStdString()
            << status->statusLabel()->text().toStdString();
        // A tap asks at once, without the clock moving.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isRequestServiceLivingStatus(); }, 5000));
        const int asked = log.count(path);
        status->statusBtn()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(path) > asked; }, 5000)) << "the tap did nothing";
        ASSERT_TRUE(QTest::qWaitFor(saysItsWords, 5000));
        if (c.says == QStringLiteral("服务繁忙"))
            save(QStringLiteral("room-stream-refused"));

        c.mend();
        const double mendedAt = Clock::now();
        ASSERT_TRUE(runUntil(30, [&] { return player->state() == QVPlayerView::StatePlaying; }))
            << "state " << player->state();
        EXPECT_LE(Clock::now() - mendedAt, 30.0);

        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }
}

// After an outage the service's final word ends the way back as it says, once: 121000 shows the
// end of the broadcast, 121001 and 121002 leave the room 2 s later; the address is not asked for
// again and again.
TEST_F(RoomReconnect, TheServicesFinalWordEndsTheWayBackWithNoLoop) {
    const QString path = QVPlayerDataManager::kPlayUrlPath;
    SandboxRequestLog &log = service.server.requestLog();
    for (const QString &code :
         {QStringLiteral("121000"), QStringLiteral("121001"), QStringLiteral("121002")}) {
        SCOPED_TRACE(code.toStdString());
        ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
        ASSERT_NE(room, nullptr);
        QPointer<ZVLivingRoomViewController> guard(room);
        QVPlayerView *player = room->playerView();
        ASSERT_TRUE(takeTheServiceAway(player));
        ASSERT_TRUE(setPlayUrlAnswer(service.server, kFlvRoom, code));
        const int before = log.count(path);
        ASSERT_TRUE(service.server.start(service.server.ports()));
        ASSERT_TRUE(runUntil(
            30, [&] { return log.count(path) > before && !player->isRequestServiceLivingStatus(); }));
        const int answered = log.count(path);
        if (code == QStringLiteral("121000")) {
            EXPECT_EQ(player->state(), QVPlayerView::StateLivingEnded);
            EXPECT_EQ(player->controlView()->activity()->statusLabel()->text(), QStringLiteral("测试应答"));
            EXPECT_FALSE(player->controlView()->activity()->statusBtn()->isEnabled());
            runFor(120);
            room->leaveLivingRoom();
            animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        } else {
            runFor(QVPlayerView::kGoBackDelay + ZVLivingRoomViewController::kLeaveSlideSeconds + 0.5);
            EXPECT_TRUE(guard.isNull() || guard->isQuit()) << "the room was not left";
            runFor(60);
        }
        EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
        EXPECT_EQ(log.count(path), answered) << "asked again after the last word";
        setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("clear"));
    }
}

// One outage, one toast, for the whole app: with a room playing the service goes away for two
// minutes, and a room opened meanwhile waits for it without telling it again.
TEST_F(RoomReconnect, AnOutageIsToldOnceWhateverRoomsOpenDuringIt) {
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    service.server.stop();
    told.clear();
    ASSERT_TRUE(runUntil(10, [&] { return lastChatStatus(room) != kConnected; }));
    runFor(50);
    ZVLivingRoomViewController *other = open(kHlsRoom);
    ASSERT_NE(other, nullptr);
    QVPlayerView *player = other->playerView();
    ASSERT_TRUE(runUntil(5, [&] { return waitsOutOfReach(player); }));
    runFor(60);
    EXPECT_EQ(told, QStringList{kOutOfReach}) << told.join(' ').toStdString();

    ASSERT_TRUE(service.server.start(service.server.ports()));
    ASSERT_TRUE(runUntil(30, [&] { return isBack(other, kHlsRoom); })) << whyNotBack(other, kHlsRoom);
    EXPECT_EQ(told, QStringList{kOutOfReach}) << told.join(' ').toStdString();

    // The next outage is a new one.
    service.server.stop();
    told.clear();
    ASSERT_TRUE(runUntil(10, [&] { return lastChatStatus(other) != kConnected; }));
    runFor(10);
    EXPECT_EQ(told, QStringList{kOutOfReach}) << told.join(' ').toStdString();
    ASSERT_TRUE(service.server.start(service.server.ports()));
}

// An outage is over once the service answers anything, wherever: told in a room that was then
// left, it ends when only a list loads, so the next outage, within the minute, is told again.
TEST_F(RoomReconnect, AnOutageEndedByAnyAnswerOfTheServiceIsFollowedByANewOne) {
    service.server.stop();
    told.clear();
    ZVLivingRoomViewController *room = open(kFlvRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(runUntil(5, [&] { return waitsOutOfReach(room->playerView()); }));
    noteToasts();
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
    ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    EXPECT_EQ(told, QStringList{kOutOfReach}) << told.join(' ').toStdString();

    ASSERT_TRUE(service.server.start(service.server.ports()));
    HomeViewModel home;
    std::optional<std::optional<ZVError>> loaded;
    home.getHomePage([&](const std::optional<ZVError> &error) { loaded = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 5000));
    ASSERT_FALSE(*loaded);

    service.server.stop();
    told.clear();
    room = open(kFlvRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(runUntil(5, [&] { return waitsOutOfReach(room->playerView()); }));
    noteToasts();
    EXPECT_EQ(told, QStringList{kOutOfReach}) << told.join(' ').toStdString();
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
    ASSERT_TRUE(service.server.start(service.server.ports()));
}

// A room whose information the service refuses (busy) shows the service's words with a tap that
// asks at once, asks again by itself, and plays once the service answers.
TEST_F(RoomReconnect, ARoomWhoseInformationIsRefusedSaysSoAndLoadsOnceItIsGiven) {
    const QString roomPath = QStringLiteral("/api/room");
    service.server.http().faults().add(SandboxFaults::Fault::busy(roomPath, 100000));
    SandboxRequestLog &log = service.server.requestLog();
    ZVLivingRoomViewController *room = open(kFlvRoom);
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    QVPlayStatusView *status = player->controlView()->activity();
    ASSERT_TRUE(runUntil(5, [&] {
        return player->isWaitingForRoom() && player->state() == QVPlayerView::StateFailed &&
               status->subStatusLabel()->text() == QStringLiteral("服务繁忙") &&
               status->statusBtn()->isEnabled();
    }));
    save(QStringLiteral("room-information-refused"));
    const int asked = log.count(roomPath);
    status->statusBtn()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(roomPath) > asked; }, 5000)) << "the tap did nothing";
    runFor(20);
    EXPECT_GT(log.count(roomPath), asked + 2) << "asked again by itself";
    service.server.http().faults().clear();
    ASSERT_TRUE(runUntil(30, [&] { return player->state() == QVPlayerView::StatePlaying; }));
    EXPECT_EQ(room->anchorBanner()->nickName()->text(), QStringLiteral("凌霜"));
}

// A stream that stops coming for longer than the player waits for data (the playlist's and the
// segments' answers, or the live FLV's pictures, held back) comes back once they flow again, and from the
// first stalled moment to the return the video says so.
TEST_F(RoomReconnect, AStalledStreamComesBackAndSaysSoMeanwhile) {
    // HLS held back for 30 s, FLV for 12 s: both longer than the player waits for data.
    for (const std::pair<QString, double> &held : {std::pair{kHlsRoom, 30.0}, std::pair{kFlvRoom, 12.0}}) {
        const QString roomId = held.first;
        const double stall = held.second;
        SCOPED_TRACE(roomId.toStdString());
        ZVLivingRoomViewController *room = openLiveRoom(roomId);
        ASSERT_NE(room, nullptr);
        QVPlayerView *player = room->playerView();
        StreamService *streams = StreamService::of(service.server);
        ASSERT_NE(streams, nullptr);

        streams->setRoomPaused(roomId, true);
        bool lost = false;
        bool saidTheNetworkFailed = false; // it did not: the stream went quiet over a working link
        int silentState = -1;              // the state of the first moment the video said nothing
        QElapsedTimer since;
        since.start();
        QStringList trace;
        int lastState = -1;
        auto whileLost = [&] {
            if (player->state() != lastState) {
                lastState = player->state();
                trace << QStringLiteral("%1@%2").arg(lastState).arg(since.elapsed());
            }
            lost = lost || player->state() != QVPlayerView::StatePlaying;
            saidTheNetworkFailed =
                saidTheNetworkFailed ||
                player->controlView()->activity()->subStatusLabel()->text() == kNetworkFailed;
            if (lost && player->state() != QVPlayerView::StatePlaying && !saysTheStreamIsComingBack(player) &&
                silentState < 0)
                silentState = player->state();
        };
        runInRealTime(stall, {}, whileLost);
        EXPECT_TRUE(lost);
        EXPECT_NE(player->state(), QVPlayerView::StatePlaying) << trace.join(' ').toStdString();
        streams->setRoomPaused(roomId, false);
        EXPECT_TRUE(runInRealTime(
            30, [&] { return player->state() == QVPlayerView::StatePlaying; }, whileLost));
        EXPECT_EQ(player->state(), QVPlayerView::StatePlaying);
        EXPECT_EQ(silentState, -1) << "a still picture with nothing on it";
        EXPECT_FALSE(saidTheNetworkFailed) << trace.join(' ').toStdString();

        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }
}

// A room opened on a stream that cannot be followed while the network is fine: its source silent
// (the room's stream stalled: connections made, nothing coming over them) or its address sending the
// reader round in a loop of redirects. From the first failure on, the video says the stream could
// not be had, never that the network failed, with a tap that asks at once; the address is asked for
// again by itself, and once the stream can be followed the room plays without a tap.
TEST_F(RoomReconnect, AStreamThatCannotBeFollowedSaysSoAndNotThatTheNetworkFailed) {
    StreamService *streams = StreamService::of(service.server);
    ASSERT_NE(streams, nullptr);
    const struct {
        const char *what;
        std::function<void()> spoil;
        std::function<void()> mend;
    } cases[] = {
        {"silent", [&] { streams->setRoomPaused(kFlvRoom, true); },
         [&] { streams->setRoomPaused(kFlvRoom, false); }},
        {"a loop of redirects", [&] { setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("loop")); },
         [&] { setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("clear")); }},
    };
    SandboxRequestLog &log = service.server.requestLog();
    const QString path = QVPlayerDataManager::kPlayUrlPath;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QVPlayerView::sharedPlayerView()->dataManager()->removeAllCachedStreams();
        c.spoil();
        // The room's address, and the one asked for again after the first failure, come a while
        // later: meanwhile the video says what that failure was.
        SandboxFaults::Fault held;
        held.path = path;
        held.kind = SandboxFaults::Kind::Delay;
        held.delay_ms = 2000;
        held.count = 2;
        service.server.http().faults().add(held);
        const int before = log.count(path);
        ZVLivingRoomViewController *room = open(kFlvRoom);
        ASSERT_NE(room, nullptr);
        QVPlayerView *player = room->playerView();
        QVPlayStatusView *status = player->controlView()->activity();
        bool saidTheNetworkFailed = false;
        const auto watch = [&] {
            saidTheNetworkFailed = saidTheNetworkFailed || status->subStatusLabel()->text() == kNetworkFailed;
        };
        const auto saysTheStreamFailed = [&] {
            return player->state() == QVPlayerView::StateFailed && !status->isHidden() &&
                   status->subStatusLabel()->text() == QStringLiteral("视频获取失败") &&
                   status->statusBtn()->isEnabled();
        };
        ASSERT_TRUE(runInRealTime(20, saysTheStreamFailed, watch))
            << "state " << player->state() << ": " << status->subStatusLabel()->text().toStdString();
        // The second ask leaves as the failure shows; the stand-in hears it a moment later.
        EXPECT_TRUE(runInRealTime(
            2, [&] { return log.count(path) == before + 2; }, watch))
            << "the first failure's words, while it is asked for again: " << log.count(path) - before;
        ASSERT_TRUE(runInRealTime(
            20, [&] { return saysTheStreamFailed() && !player->isRequestServiceLivingStatus(); }, watch));
        const int asked = log.count(path);
        status->statusBtn()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(path) > asked; }, 5000)) << "the tap did nothing";
        runInRealTime(20, {}, watch);
        EXPECT_GT(log.count(path), asked + 1) << "asked again by itself";

        c.mend();
        EXPECT_TRUE(runInRealTime(
            30, [&] { return player->state() == QVPlayerView::StatePlaying; }, watch))
            << "state " << player->state();
        EXPECT_FALSE(saidTheNetworkFailed);

        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }
}

// The service comes back without the quality the room was playing: the room plays what it now
// offers, as a first load would choose, within the time any connection takes to come back.
TEST_F(RoomReconnect, AServiceBackWithoutTheQualityInUsePlaysWhatItOffers) {
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    ASSERT_NE(player->dataManager()->qualityTag(), QStringLiteral("标清"));
    service.server.stop();
    ASSERT_TRUE(runUntil(10, [&] { return player->state() == QVPlayerView::StateNetworkFailed; }));
    runFor(2, [] {});
    ASSERT_TRUE(setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("first")));
    ASSERT_TRUE(service.server.start(service.server.ports()));
    ASSERT_TRUE(runUntil(30, [&] { return isBack(room, kFlvRoom); })) << whyNotBack(room, kFlvRoom);
    EXPECT_EQ(player->dataManager()->qualityTag(), QStringLiteral("标清"));
    EXPECT_TRUE(player->videoURL().path().endsWith(QStringLiteral("/258.flv")))
        << player->videoURL().toString().toStdString();
    setPlayUrlAnswer(service.server, kFlvRoom, QStringLiteral("clear"));
}

// A quality picked while the service is away cannot be had at once: what plays stays named on the
// button, and once the service is back the stream comes back in the quality picked.
TEST_F(RoomReconnect, AQualityPickedWhileTheServiceIsAwayPlaysWhenItIsBack) {
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    const QString before = player->dataManager()->qualityTag();
    ASSERT_NE(before, QStringLiteral("超清"));
    service.server.stop();
    ASSERT_TRUE(runUntil(10, [&] { return player->state() == QVPlayerView::StateNetworkFailed; }));
    player->switchToQuality(QStringLiteral("超清"));
    runFor(1);
    EXPECT_EQ(player->controlView()->sourcequalityBtn()->title(ui::ControlState::Normal), before);

    ASSERT_TRUE(service.server.start(service.server.ports()));
    ASSERT_TRUE(runUntil(30, [&] { return isBack(room, kFlvRoom); })) << whyNotBack(room, kFlvRoom);
    EXPECT_TRUE(player->videoURL().path().endsWith(QStringLiteral("/261.flv")))
        << player->videoURL().toString().toStdString();
    EXPECT_EQ(player->controlView()->sourcequalityBtn()->title(ui::ControlState::Normal),
              QStringLiteral("超清"));
}

// A broadcast the service ends shows as ended, once: its address answers 121000 and is not asked
// for again and again.
TEST_F(RoomReconnect, AStreamTheServiceEndedShowsAsEndedAndIsNotAskedForAgain) {
    for (const QString &roomId : {kHlsRoom, kFlvRoom}) {
        SCOPED_TRACE(roomId.toStdString());
        ZVLivingRoomViewController *room = openLiveRoom(roomId);
        ASSERT_NE(room, nullptr);
        QVPlayerView *player = room->playerView();
        SandboxRequestLog &log = service.server.requestLog();
        const int addressesBefore = log.count(QVPlayerDataManager::kPlayUrlPath);
        const QString control = QStringLiteral("/sandbox/player/stream");
        ASSERT_EQ(zorvtest::standInControl(service.server, control, {{"room_id", roomId}, {"end", 1}}), 0);
        ASSERT_TRUE(runInRealTime(
            30, [&] { return player->state() == QVPlayerView::StateLivingEnded; }, [] {}));
        runFor(120);
        EXPECT_EQ(player->state(), QVPlayerView::StateLivingEnded);
        EXPECT_EQ(log.count(QVPlayerDataManager::kPlayUrlPath), addressesBefore + 1);
        EXPECT_FALSE(player->isStreamRetryPending());
        ASSERT_EQ(zorvtest::standInControl(service.server, control, {{"room_id", roomId}, {"end", 0}}), 0);

        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }
}

// A room opened while its service is away waits for it in the rhythm of the other connections,
// saying so on the video, and asks for its stream within 20 s of the return, however long it was
// away; a tap on the video asks at once.
TEST_F(RoomReconnect, ARoomOpenedWhileItsServiceIsAwayWaitsForItAndSaysSo) {
    for (const double away : {120.0, 600.0}) {
        SCOPED_TRACE(away);
        // The address is asked for, not taken from the last turn's cache.
        QVPlayerView::sharedPlayerView()->dataManager()->removeAllCachedStreams();
        service.server.stop();
        ZVLivingRoomViewController *room = open(kFlvRoom);
        ASSERT_NE(room, nullptr);
        QVPlayerView *player = room->playerView();
        QVPlayStatusView *status = player->controlView()->activity();
        ASSERT_TRUE(runUntil(5, [&] { return waitsOutOfReach(player); }));
        toasts.clear();
        bool saidSo = true;
        runFor(away, [&] {
            saidSo = saidSo && player->state() == QVPlayerView::StateNetworkFailed && !status->isHidden() &&
                     status->subStatusLabel()->text() == kNetworkFailed && status->statusBtn()->isEnabled();
        });
        EXPECT_TRUE(saidSo) << "the video says \"网络异常\" with its tap all the while";
        if (away == 120.0)
            save(QStringLiteral("room-waiting-for-its-service"));
        EXPECT_LE(toasts.size(), 1) << "the outage is told once, not at every try";

        SandboxRequestLog &log = service.server.requestLog();
        log.clear();
        ASSERT_TRUE(service.server.start(service.server.ports()));
        double waited = 0;
        ASSERT_TRUE(runUntil(20, [&] {
            waited += 0.5;
            return log.count(QVPlayerDataManager::kPlayUrlPath) > 0;
        })) << "the stream was not asked for";
        EXPECT_LE(waited, 20.5);
        ASSERT_TRUE(runUntil(30, [&] { return isBack(room, kFlvRoom); })) << whyNotBack(room, kFlvRoom);
        EXPECT_FALSE(player->isWaitingForRoom());

        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }

    // A tap asks at once, without waiting for the rhythm's next turn.
    service.server.stop();
    ZVLivingRoomViewController *room = open(kFlvRoom);
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    ASSERT_TRUE(runUntil(5, [&] { return waitsOutOfReach(player); }));
    runFor(30);
    SandboxRequestLog &log = service.server.requestLog();
    log.clear();
    ASSERT_TRUE(service.server.start(service.server.ports()));
    player->controlView()->activity()->statusBtn()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("/api/room")) > 0; }, 10000));
}

// Left while its service is away, a room asks for nothing when the service returns: no address,
// no chat token or chat connection, no heartbeat.
TEST_F(RoomReconnect, ARoomLeftWhileItsServiceIsAwayAsksForNothingWhenItReturns) {
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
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
    EXPECT_EQ(service.relay->memberCount(chatRoomOf(kFlvRoom)), 0);
    EXPECT_EQ(heartbeat->watchers(kFlvRoom), 0);
    EXPECT_FALSE(ZVSocketManager::manager().zorvheartActive());
    EXPECT_FALSE(player->isStreamRetryPending());
}

// While its information is still to come, a room shows the name it was opened by, in its banner
// and over its video (whose caption was empty): a list's record names its anchor, through the
// router; a launch address only its number.
TEST_F(RoomReconnect, ARoomShowsTheNameItWasOpenedByBeforeItsInformationComes) {
    SandboxFaults::Fault silent;
    silent.path = QStringLiteral("/api/room");
    silent.kind = SandboxFaults::Kind::NoAnswer;
    silent.count = 100000;
    service.server.http().faults().add(silent);
    ZVShellRouter shell;
    shell.setLiveRoomPresenter(&ZVLivingRoomViewController::presentRoom);
    auto cell = std::make_shared<IdsFeedItem>();
    cell->setJump_type(QStringLiteral("20"));
    cell->setJump_id(kFlvRoom);
    cell->setNick_name(QStringLiteral("列表里的凌霜"));
    const struct {
        const char *openedBy;
        std::function<void()> open;
        QString name;
    } cases[] = {
        {"a list's cell", [&] { shell.openLiveRoom(ZVRouter::targetForItem(*cell)); }, cell->nick_name()},
        {"a launch address", [&] { shell.showLiveRoom(kFlvRoom); }, QStringLiteral("房间号 10001")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.openedBy);
        c.open();
        animateFor(ZVDraggableManager::kOpenSeconds);
        ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->anchorBanner()->nickName()->text(), c.name);
        EXPECT_EQ(room->playerView()->controlView()->captionLabel()->text(), c.name) << "the video's caption";
        const QVPlayStatusView *status = room->playerView()->controlView()->activity();
        EXPECT_FALSE(status->isHidden());
        EXPECT_EQ(status->subStatusLabel()->text(), QStringLiteral("视频加载中..."));
        room->leaveLivingRoom();
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    }
}

// A room opened while its service takes every request and answers none (a link that drops
// everything): the banner names the room at once and the video says it is loading; within 10 s
// it says the network is away, with its tap, and the outage is told once; the rhythm is not held
// by the silent requests, so the room plays within 15 s of the answers coming back, even when
// they come back just after an attempt went out into the silence.
TEST_F(RoomReconnect, ARoomOpenedWhileItsServiceAnswersNothingSaysSoAndPlaysSoonAfterItAnswers) {
    const QString roomPath = QStringLiteral("/api/room");
    SandboxFaults::Fault silent;
    silent.path = roomPath;
    silent.kind = SandboxFaults::Kind::NoAnswer;
    silent.count = 100000;
    service.server.http().faults().add(silent);
    SandboxRequestLog &log = service.server.requestLog();
    log.clear();

    QElapsedTimer since;
    since.start();
    ZVLivingRoomViewController *room = open(kFlvRoom);
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    QVPlayStatusView *status = player->controlView()->activity();
    EXPECT_EQ(room->anchorBanner()->nickName()->text(), QStringLiteral("房间号 10001"));
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->subStatusLabel()->text(), QStringLiteral("视频加载中..."));
    save(QStringLiteral("room-silent-service-loading"));

    const auto saysTheNetworkIsAway = [&] {
        return player->state() == QVPlayerView::StateNetworkFailed && !status->isHidden() &&
               status->subStatusLabel()->text() == kNetworkFailed && status->statusBtn()->isEnabled();
    };
    ASSERT_TRUE(runInRealTime(10, saysTheNetworkIsAway, [] {}));
    EXPECT_LT(since.elapsed(), 10000);
    EXPECT_EQ(room->anchorBanner()->nickName()->text(), QStringLiteral("房间号 10001"));
    save(QStringLiteral("room-silent-service-away"));

    // On through the rhythm's first spacings to its longest, and the answers come back just
    // after an attempt went out: the worst moment.
    toasts.clear();
    bool saidSo = true;
    while (log.count(roomPath) < 6 && since.elapsed() < 60000)
        runFor(0.5, [&] { saidSo = saidSo && saysTheNetworkIsAway(); });
    ASSERT_EQ(log.count(roomPath), 6);
    EXPECT_TRUE(saidSo) << "the video says \"网络异常\" with its tap all the while";
    EXPECT_LE(toasts.size(), 1) << "the outage is told once, not at every try";
    service.server.http().faults().clear();

    since.restart();
    ASSERT_TRUE(runInRealTime(
        15, [&] { return player->state() == QVPlayerView::StatePlaying; }, [] {}))
        << "state " << player->state() << ", room information asked " << log.count(roomPath) << " times";
    EXPECT_LT(since.elapsed(), 15000);
    EXPECT_EQ(room->anchorBanner()->nickName()->text(), QStringLiteral("凌霜"));
}

// The stream is lost while the service takes every request and answers nothing: the video shows
// a failure with its tap, so the tap asks again at once, and the run does not wait out the whole
// request time-out before its next attempt (the room's information gives up after 3 s of silence).
TEST_F(RoomReconnect, ATapWhileTheAddressIsAskedOfASilentServiceAsksAgain) {
    const QString path = QVPlayerDataManager::kPlayUrlPath;
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    QVPlayStatusView *status = player->controlView()->activity();
    SandboxRequestLog &log = service.server.requestLog();
    SandboxFaults::Fault silent;
    silent.path = path;
    silent.kind = SandboxFaults::Kind::NoAnswer;
    silent.count = 100000;
    service.server.http().faults().add(silent);
    const int before = log.count(path);
    StreamService::of(service.server)->setRoomPaused(kFlvRoom, true);

    // The stream is lost and its address asked for; the video shows a failure with its tap.
    const auto showsAFailureWithItsTap = [&] {
        return log.count(path) > before && !status->isHidden() && status->statusBtn()->isEnabled() &&
               (player->state() == QVPlayerView::StateFailed ||
                player->state() == QVPlayerView::StateNetworkFailed);
    };
    ASSERT_TRUE(runInRealTime(30, showsAFailureWithItsTap, [] {}))
        << "state " << player->state() << ": " << status->subStatusLabel()->text().toStdString();
    const int asked = log.count(path);
    status->statusBtn()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count(path) > asked; }, 5000))
        << "the tap on \"" << status->subStatusLabel()->text().toStdString()
        << "\" did nothing: a fetch in flight " << player->isRequestServiceLivingStatus();
    // Without a tap the run asks again well within the request's 30 s time-out.
    const int after = log.count(path);
    EXPECT_TRUE(runInRealTime(
        12, [&] { return log.count(path) > after; }, [] {}))
        << "one address request in 12 s while the service answers nothing";

    service.server.http().faults().clear();
    StreamService::of(service.server)->setRoomPaused(kFlvRoom, false);
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
}

// Through a long outage the chat tries again in its rhythm of the connections' table, so it is back
// within its longest spacing of the service's return: here the service returns just after a
// failed try.
TEST_F(RoomReconnect, TheChatIsBackWithinItsLongestSpacingOfTheServicesReturn) {
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    service.server.stop();
    ASSERT_TRUE(runUntil(10, [&] { return lastChatStatus(room) != kConnected; }));
    runFor(120);

    const qint64 tries = room->retryInitChatRoomCount();
    ASSERT_TRUE(runUntil(30, [&] { return room->retryInitChatRoomCount() > tries; }));
    SandboxRequestLog &log = service.server.requestLog();
    const int tokensBefore = log.count(QStringLiteral("/live/chat/token"));
    ASSERT_TRUE(service.server.start(service.server.ports()));
    const double returnedAt = Clock::now();
    // The chat's next try asks for a token first (the join over real sockets follows at once).
    ASSERT_TRUE(runUntil(30, [&] { return log.count(QStringLiteral("/live/chat/token")) > tokensBefore; }));
    const double longest = connection_rhythms::of(Connection::Chat).spacing(1000);
    EXPECT_LE(Clock::now() - returnedAt, longest + 0.5);
    ASSERT_TRUE(runUntil(30, [&] {
        return lastChatStatus(room) == kConnected && service.relay->memberCount(chatRoomOf(kFlvRoom)) == 1;
    }));
}

// A line that cannot be sent comes back into the field of the keyboard that sent it, portrait or
// landscape, with the toast "消息发送失败，请稍后重试": within 2 s while the chat is away, within 6 s
// over a link that answers nothing while the chat still looks connected. It never reaches the room
// meanwhile, and sent again once the chat is back it reaches it once.
TEST_F(RoomReconnect, ALineThatCannotBeSentComesBackToTheFieldThatSentIt) {
    enum class Link { Away, Unanswering };
    const struct {
        const char *name;
        Link link;
        bool landscape;
        double within;
    } cases[] = {
        {"away, portrait", Link::Away, false, 2},
        {"unanswering, portrait", Link::Unanswering, false, 6},
        {"unanswering, landscape", Link::Unanswering, true, 6},
        {"away, landscape", Link::Away, true, 2},
    };
    logInSampleUser();
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui::Device::currentDevice().setOrientation(c.landscape ? ui::DeviceOrientation::LandscapeLeft
                                                               : ui::DeviceOrientation::Portrait);
        runFor(1);
        ChatKeyBoardBase *keyboard =
            c.landscape ? qobject_cast<ChatKeyBoardBase *>(room->playerView()->controlView()->chatToolBar())
                        : room->chatToolBar();
        ASSERT_NE(keyboard, nullptr);
        ChatToolBar *bar = keyboard->chatToolBar();
        const QString text = QStringLiteral("还在吗 ") + QString::fromLatin1(c.name);
        const auto send = [&] {
            EXPECT_TRUE(ui::becomeFirstResponder(bar->textView()));
            if (bar->textView()->toPlainText().isEmpty())
                bar->textView()->insertPlainText(text); // as an input method types it
            QTest::keyClick(bar->textView(), Qt::Key_Return);
        };
        if (c.link == Link::Away) {
            service.server.stop();
            ASSERT_TRUE(runUntil(10, [&] { return lastChatStatus(room) != kConnected; }));
        } else {
            service.relay->setUnanswering(true);
        }
        runFor(LivingRoomViewModel::kSendIntervalSeconds);
        told.clear();

        send();
        EXPECT_TRUE(bar->textView()->toPlainText().isEmpty()) << "the field empties as the line goes";
        const double sentAt = Clock::now();
        ASSERT_TRUE(runUntil(c.within, [&] { return bar->textView()->toPlainText() == text; }));
        EXPECT_LE(Clock::now() - sentAt, c.within);
        EXPECT_TRUE(told.contains(LivingRoomViewModel::kNotSentText)) << told.join(' ').toStdString();
        EXPECT_TRUE(room->chatToolBar() == keyboard ||
                    room->chatToolBar()->chatToolBar()->textView()->toPlainText().isEmpty())
            << "only the keyboard that sent it";

        if (c.link == Link::Away)
            ASSERT_TRUE(service.server.start(service.server.ports()));
        else
            service.relay->setUnanswering(false);
        ASSERT_TRUE(runUntil(30, [&] { return isBack(room, kFlvRoom); })) << whyNotBack(room, kFlvRoom);
        auto viewer = joinAs("20050", chatRoomOf(kFlvRoom));
        viewer->client->setReceiveMessageDelegate(&viewer->rec, nullptr);
        EXPECT_EQ(bar->textView()->toPlainText(), text);
        EXPECT_FALSE(poolTexts().contains(text));

        // Sent again no sooner than the room's pace of lines allows: a chat back within 2 s of the
        // first try would have the line refused as too quick.
        runFor(LivingRoomViewModel::kSendIntervalSeconds);
        send();
        // The own line enters the room's lines once the service took it; the room heard it once.
        ASSERT_TRUE(poolUntil([&] { return poolTexts().contains(text); }));
        EXPECT_TRUE(bar->textView()->toPlainText().isEmpty());
        ASSERT_TRUE(viewer->rec.waitForUserLines(1));
        runFor(1);
        EXPECT_EQ(viewer->rec.userLineCount(), 1);
        EXPECT_EQ(poolTexts().count(text), 1);
        ui::resignFirstResponder(bar->textView());
        runFor(1);
    }
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
}

// A visitor is one person to the room however often its chat joins: the same name after the chat
// came back from an outage and after the room was left and opened again (a new chat token, as
// after a restart of the program on the same device).
TEST_F(RoomReconnect, AVisitorKeepsOneNameAcrossRejoins) {
    // The names of the room's "进入直播间" lines: the visitor's own, one a join.
    const auto joinNames = [] {
        QStringList names;
        for (const auto &line : model().messageArray().value_or(QList<LivingRoomViewModel::Line>()))
            if (line->itemIdValue() == 200 && line->senderUserInfo())
                names << line->senderUserInfo()->name;
        return names;
    };
    ZVLivingRoomViewController *room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(poolUntil([&] { return joinNames().size() == 1; }));
    const QString name = joinNames().first();
    EXPECT_TRUE(name.startsWith(QStringLiteral("游客"))) << name.toStdString();

    service.server.stop();
    ASSERT_TRUE(runUntil(10, [&] { return lastChatStatus(room) != kConnected; }));
    ASSERT_TRUE(service.server.start(service.server.ports()));
    ASSERT_TRUE(runUntil(30, [&] { return isBack(room, kFlvRoom); })) << whyNotBack(room, kFlvRoom);
    ASSERT_TRUE(poolUntil([&] { return joinNames().size() == 2; }));
    EXPECT_EQ(joinNames(), QStringList({name, name})) << joinNames().join(' ').toStdString();

    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
    room = openLiveRoom(kFlvRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(poolUntil([&] { return joinNames().size() == 1; }));
    EXPECT_EQ(joinNames(), QStringList{name}) << joinNames().join(' ').toStdString();
}
