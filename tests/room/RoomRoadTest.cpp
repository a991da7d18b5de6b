// From a launch address or a hot-list record to a playing room and back out, through the whole
// program as it starts (the application delegate, its router and the room presenter) against
// the in-process stand-in service named on the command line.

#include "LaunchedServices.h"

#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "app/net/IdsFeedItem.h"
#include "app/router/ZVRouter.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/IdsCategoryItem.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/QVPlayerView.h"
#include "room/LivingRoomViewModel.h"
#include "room/ZVLivingRoomViewController.h"
#include "sandbox/ChatRelay.h"
#include "sandbox/HeartbeatServer.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

qint64 sampleAudience(const QString &roomId) {
    for (const QJsonValue &room : SandboxServer::sampleData(QStringLiteral("rooms")).toArray())
        if (room[QLatin1String("jump_id")].toString() == roomId)
            return room[QLatin1String("online")].toString().toLongLong();
    return -1;
}

// A record of the hot list's first page, as a tap on its cell hands it to the router.
std::shared_ptr<IdsFeedItem> hotListRecord(int index) {
    HotLivingViewModel hot;
    bool done = false;
    hot.loadMoreDataWith([&done](const auto &) { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, 5000) || hot.rowCount() <= index)
        return nullptr;
    return hot.item()->data()[index];
}

int streamRequests(const SandboxRequestLog &log, const QString &roomId) {
    int n = 0;
    for (const auto &entry : log.entries())
        n += entry.path.startsWith(QStringLiteral("/stream/%1/").arg(roomId)) ? 1 : 0;
    return n;
}

} // namespace

TEST(RoomRoad, ALaunchAddressAndAHotListRecordOpenAPlayingRoomAndLeavingLeavesNothingBehind) {
    SandboxServer service;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(roomtest::launchWithServices(service));
    // The launch options are the process's; later tests start from none.
    const auto restore = qScopeGuard([] { LaunchOptions::current() = LaunchOptions(); });
    SandboxRequestLog &log = service.requestLog();
    ChatRelay *relay = ChatRelay::of(service);
    auto *heartbeat = HeartbeatServer::of(service);
    StreamService *streams = StreamService::of(service);
    ASSERT_TRUE(relay && heartbeat && streams);

    AppDelegate delegate;
    delegate.services().checkVersion = [] {};
    delegate.applicationDidFinishLaunchingWithOptions({});
    CrashReporter::stop();
    QVPlayerView *player = QVPlayerView::sharedPlayerView();

    const struct {
        const char *road;
        std::function<QString()> open; // returns the room it asked for
    } roads[] = {
        {"launch address",
         [&] {
             delegate.applicationOpenURL(QStringLiteral("vantoktv://open?jump_type=20&jump_id=10001"));
             return QStringLiteral("10001");
         }},
        {"hot-list record",
         [&] {
             const auto record = hotListRecord(1);
             if (!record)
                 return QString();
             ZVRouter::routeWithItem(*record);
             return record->jump_id();
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        // An earlier test may have left the room's addresses in the player's cache.
        player->dataManager()->removeAllCachedStreams();
        log.clear();
        const QString roomId = road.open();
        ASSERT_FALSE(roomId.isEmpty());
        const QString chatRoom = QStringLiteral("chat") + roomId;

        // The room slides in over the window, plays, joins its chat room and beats.
        ZVLivingRoomViewController *room = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                room = ZVLivingRoomViewController::currentRoom();
                return room && room->roomID() == roomId && ui::frame(room->view()) == QRectF(0, 0, 375, 667);
            },
            5000));
        EXPECT_EQ(room->view()->parentWidget(), delegate.window());
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->state() == QVPlayerView::StatePlaying; }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay->memberCount(chatRoom) == 1; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeat->watchers(roomId) == 1; }, 5000));
        // The audience figure is the heartbeat's: the room's own count and this viewer.
        const QString audience = QVPlayerView::audienceText(sampleAudience(roomId) + 1);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return player->controlView()->onLineLabel()->text() == audience; }, 5000))
            << player->controlView()->onLineLabel()->text().toStdString() << " != " << audience.toStdString();
        EXPECT_GT(streamRequests(log, roomId), 0);
        // The room's address was asked for once, by the player's data manager.
        EXPECT_EQ(log.count(QVPlayerDataManager::kPlayUrlPath), 1);
        // A lost connection: the player asks the same data manager again and plays on.
        NotificationCenter::defaultCenter().post(
            MediaPlayerNotification::PlaybackDidFinish, player->player()->notificationSender(),
            {{MediaPlayerNotification::FinishReasonKey, 1},
             {MediaPlayerNotification::ErrorKey, MediaError::ConnectionFailed}});
        ASSERT_TRUE(log.waitFor(QVPlayerDataManager::kPlayUrlPath, 2));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !player->isRequestServiceLivingStatus() &&
                       player->state() == QVPlayerView::StatePlaying;
            },
            15000));

        // Leaving: the service is told, and the chat room, the heartbeat and the stream let go.
        room->leaveLivingRoom();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return ZVLivingRoomViewController::currentRoom() == nullptr; }, 5000));
        ASSERT_TRUE(log.waitFor(QStringLiteral("/live/room/leave")));
        EXPECT_EQ(
            log.entries(QStringLiteral("/live/room/leave")).constLast().params.value("room_id").toString(),
            roomId);
        EXPECT_TRUE(QTest::qWaitFor([&] { return relay->memberCount(chatRoom) == 0; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return heartbeat->watchers(roomId) == 0; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return streams->flvViewerCount() == 0; }, 5000));
        // No playlist or segment is asked for once the room is gone. A fixed wait, as nothing
        // else can show that nobody asks: a live playlist is asked for again within one segment's
        // length while anybody plays, so the stretch must be longer than that. Requests on their
        // way when the room went may land in its first half second.
        const qint64 gone_ms = QDateTime::currentMSecsSinceEpoch();
        QTest::qWait(3500);
        int late = 0;
        for (const auto &entry : log.entries())
            late += entry.time_ms > gone_ms + 500 &&
                    entry.path.startsWith(QStringLiteral("/stream/%1/").arg(roomId));
        EXPECT_EQ(late, 0);
    }
}
