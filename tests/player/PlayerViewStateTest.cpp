#include "NetworkWait.h"
#include "PlayerViewFixture.h"

#include "app/TipManager.h"
#include "app/settings/ZVSettingsStore.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayStatusView.h"
#include "player/RoomScreenState.h"

#include <QLabel>

namespace N = MediaPlayerNotification;

namespace {

QVariantMap finish(int reason, std::optional<int> error = std::nullopt) {
    QVariantMap info{{N::FinishReasonKey, reason}};
    if (error)
        info.insert(N::ErrorKey, *error);
    return info;
}

} // namespace

TEST_F(PlayerViewTest, LibraryNotificationsGiveTheStateTable) {
    struct Row {
        const char *what;
        int from;
        QString name;
        std::function<void(FakePlayer &)> setUp;
        QVariantMap info;
        int expected;
    };
    const QList<Row> rows = {
        {"prepared", 2, N::IsPreparedToPlayDidChange, {}, {}, 4},
        {"playback stopped",
         4,
         N::PlaybackStateDidChange,
         [](FakePlayer &p) { p.playback = MediaPlaybackState::Stopped; },
         {},
         5},
        {"playback playing",
         3,
         N::PlaybackStateDidChange,
         [](FakePlayer &p) { p.playback = MediaPlaybackState::Playing; },
         {},
         4},
        {"playback paused",
         3,
         N::PlaybackStateDidChange,
         [](FakePlayer &p) { p.playback = MediaPlaybackState::Paused; },
         {},
         3},
        {"stalled", 4, N::LoadStateDidChange, [](FakePlayer &p) { p.load = MediaLoadState::Stalled; }, {}, 3},
        {"playable, never empty",
         3,
         N::LoadStateDidChange,
         [](FakePlayer &p) { p.load = MediaLoadState::Playable; },
         {},
         3},
        {"playable after empty",
         3,
         N::LoadStateDidChange,
         [](FakePlayer &p) {
             p.load = MediaLoadState::Playable;
             p.buffering = 1;
         },
         {},
         4},
        {"stalled and playable in one",
         2,
         N::LoadStateDidChange,
         [](FakePlayer &p) {
             p.load = MediaLoadState::Stalled | MediaLoadState::PlaythroughOK;
             p.buffering = 2;
         },
         {},
         4},
        {"finished, a recording ended", 4, N::PlaybackDidFinish, [](FakePlayer &p) { p.live = false; },
         finish(0), 5},
        {"finished, a live stream stopped coming", 4, N::PlaybackDidFinish, {}, finish(0), 0},
        {"finished, user exited", 4, N::PlaybackDidFinish, {}, finish(2), 5},
        {"finished, other error", 4, N::PlaybackDidFinish, {}, finish(1, -5), 0},
        {"finished, error without code", 4, N::PlaybackDidFinish, {}, finish(1), 4},
        {"finished, no reason", 4, N::PlaybackDidFinish, {}, {}, 4},
        {"finished, name not resolved", 4, N::PlaybackDidFinish, {}, finish(1, -10002), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakePlayer *player = play();
        ASSERT_NE(player, nullptr);
        view->setState(row.from);
        if (row.setUp)
            row.setUp(*player);
        player->post(row.name, row.info);
        EXPECT_EQ(view->state(), row.expected);
        view->resetPlayer();
    }
}

TEST_F(PlayerViewTest, OnlyTheCurrentPlayerIsHeard) {
    FakePlayer *first = play();
    QObject stranger;
    NotificationCenter::defaultCenter().post(N::PlaybackDidFinish, &stranger, finish(0));
    EXPECT_EQ(view->state(), 2);
    // A second address without a reset: the first player is stopped and no longer heard.
    QPointer<QObject> firstSender = &first->sender;
    FakePlayer *second = play(QUrl(QStringLiteral("http://127.0.0.1:9/live/261.flv")));
    ASSERT_NE(first, second);
    second->post(N::IsPreparedToPlayDidChange);
    EXPECT_EQ(view->state(), 4);
    EXPECT_TRUE(firstSender.isNull()); // the old player is gone with its notifications
}

TEST_F(PlayerViewTest, PreparedHonoursTheUserPauseAndSizeChoosesThePattern) {
    FakePlayer *player = play();
    view->startAction(); // deselects play: paused by the user
    EXPECT_TRUE(view->isPauseByUser());
    player->post(N::IsPreparedToPlayDidChange);
    EXPECT_EQ(view->state(), 7);
    EXPECT_FALSE(player->playing);

    for (auto [size, pattern] : {std::pair{QSize(320, 180), 2}, {QSize(180, 320), 3}, {QSize(200, 200), 3}}) {
        player->size = size;
        player->post(N::NaturalSizeAvailable);
        EXPECT_EQ(view->preferedFullScreenPattern(), pattern);
        EXPECT_EQ(int(RoomScreenState::shared().streamOrientation()), pattern);
    }
}

TEST_F(PlayerViewTest, ConnectionFailureRecoversWithOneFetchAtATime) {
    answerAddresses(QStringLiteral("http://127.0.0.1:9/again"));
    FakePlayer *player = play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
    player->post(N::PlaybackDidFinish, finish(1, -1004));
    player->post(N::PlaybackDidFinish, finish(1, -1004));
    EXPECT_TRUE(view->isRequestServiceLivingStatus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isRequestServiceLivingStatus(); }, 5000));
    EXPECT_EQ(addressRequests(), 1);
    ASSERT_EQ(player->reloads.size(), 1);
    EXPECT_EQ(player->reloads.first().path(), QStringLiteral("/again/259.flv"));
    EXPECT_EQ(view->state(), 3) << "the lost stream buffers again";

    // The probe reports no network: the failure is the network's, and the fetch waits for it.
    {
        ScopedNetworkStatus offline(NetworkStatus::NotReachable);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() == 0; }, 2000));
        player->post(N::PlaybackDidFinish, finish(1, -1004));
        EXPECT_EQ(view->state(), 1);
        EXPECT_TRUE(view->isStreamRetryPending());
        EXPECT_EQ(addressRequests(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->reloads.size() == 2; }, 5000));
    EXPECT_EQ(addressRequests(), 2) << "fetched when the network came back, not at its turn";
    EXPECT_FALSE(view->isStreamRetryPending());
    EXPECT_EQ(view->state(), 3);
}

// A stream lost with its service: "network failed" with a tap that tries at once, fetches 1, 2,
// 4, 8 s and then every 10 s apart, and the stream loads again once the service answers; a loss
// after it played again is fetched at once.
TEST_F(PlayerViewTest, AStreamLostWithItsServiceIsFetchedAgainInTheRhythmUntilItPlays) {
    FakePlayer *player = play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
    player->post(N::IsPreparedToPlayDidChange);
    // What stands in front of the service says it is away (one request per fetch: a connection
    // closed without an answer is sent again by the network library).
    service.answerAll({.status = 503});
    QVPlayStatusView *status = view->controlView()->activity();
    int fetches = 0;
    auto waitForFetch = [&] {
        ++fetches;
        return QTest::qWaitFor([&] { return addressRequests() == fetches && view->isStreamRetryPending(); },
                               5000);
    };
    player->post(N::PlaybackDidFinish, finish(1, -1004));
    ASSERT_TRUE(waitForFetch());
    EXPECT_EQ(view->state(), 1);
    EXPECT_EQ(status->subStatusLabel()->text(), QStringLiteral("网络异常"));
    EXPECT_TRUE(status->statusLabel()->text().isEmpty()) << "no words of the network library";
    EXPECT_TRUE(status->statusBtn()->isEnabled());
    EXPECT_EQ(view->videoURL().path(), QStringLiteral("/live/259.flv"));

    for (const double spacing : {1.0, 2.0, 4.0, 8.0, 10.0, 10.0}) {
        SCOPED_TRACE(spacing);
        clock.advance(spacing - 0.1);
        EXPECT_TRUE(view->isStreamRetryPending()) << "not yet";
        clock.advance(0.1);
        ASSERT_TRUE(waitForFetch());
        EXPECT_EQ(view->state(), 1);
    }
    status->statusBtn()->click();
    ASSERT_TRUE(waitForFetch()) << "a tap tries at once";

    answerAddresses(QStringLiteral("http://127.0.0.1:9/back"));
    clock.advance(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->reloads.isEmpty(); }, 5000));
    EXPECT_EQ(player->reloads.last().path(), QStringLiteral("/back/259.flv"));
    EXPECT_EQ(view->state(), 3);
    EXPECT_FALSE(view->isStreamRetryPending());
    // Opened again is not back yet: the spinner stays until the pictures come.
    player->post(N::IsPreparedToPlayDidChange);
    EXPECT_EQ(view->state(), 3);
    player->load = MediaLoadState::Playable | MediaLoadState::PlaythroughOK;
    player->post(N::LoadStateDidChange);
    EXPECT_EQ(view->state(), 4);
    // Lost again before it held: the run goes on, the next fetch at its turn.
    player->post(N::PlaybackDidFinish, finish(1, -1004));
    EXPECT_FALSE(view->isRequestServiceLivingStatus());
    EXPECT_TRUE(view->isStreamRetryPending());
    clock.advance(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->reloads.size() == 2; }, 5000));
    player->load = MediaLoadState::Playable;
    player->post(N::LoadStateDidChange);
    EXPECT_EQ(view->state(), 4);
    // Held: the next loss starts a new run, fetched at once.
    clock.advance(RetryRhythm::kHeldSeconds);
    player->post(N::PlaybackDidFinish, finish(1, -1004));
    EXPECT_TRUE(view->isRequestServiceLivingStatus());
}

// The service comes back without the quality the user picked: the source's own choice plays, as
// on a first load, the quality button says which, and the user is told once; when an answer offers
// the pick again, it plays again.
TEST_F(PlayerViewTest, AServiceBackWithoutThePickedQualityPlaysTheSourcesChoiceUntilItIsOffered) {
    answerAddresses(QStringLiteral("http://127.0.0.1:9/live"));
    view->dataManager()->setQualityTag(QStringLiteral("超清")); // the user's pick
    FakePlayer *player = play(QUrl(QStringLiteral("http://127.0.0.1:9/live/261.flv")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
    player->post(N::IsPreparedToPlayDidChange);
    qDeleteAll(TipManager::bars());
    const QString dropped = QStringLiteral("超清暂不可用，已切换为标清");
    auto told = [&] {
        int n = 0;
        for (QWidget *bar : TipManager::bars())
            for (const QLabel *label : bar->findChildren<QLabel *>())
                n += label->text() == dropped;
        return n;
    };
    auto offer = [&](const QJsonObject &video) {
        QJsonArray titles;
        for (const QString &title : video.keys())
            titles.append(title);
        const QJsonObject data{{"q_list", titles}, {"video", video}, {"expire", 1800}};
        service.answerAll(
            {.body = QJsonDocument(QJsonObject{{"error", 0}, {"msg", ""}, {"data", data}}).toJson()});
    };
    auto loseAndGetBack = [&](const QString &path) {
        const qsizetype reloads = player->reloads.size();
        clock.advance(RetryRhythm::kHeldSeconds);
        player->post(N::PlaybackDidFinish, finish(1, -1004));
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->reloads.size() > reloads; }, 5000));
        EXPECT_EQ(player->reloads.last().path(), path);
        EXPECT_EQ(view->state(), 3);
        player->load = MediaLoadState::Playable;
        player->post(N::LoadStateDidChange);
        EXPECT_EQ(view->state(), 4);
    };
    QVPlayerControlView *overlay = view->controlView();

    offer({{"标清", "http://127.0.0.1:9/back/258.flv"}});
    loseAndGetBack(QStringLiteral("/back/258.flv"));
    EXPECT_EQ(view->dataManager()->qualityTag(), QStringLiteral("标清"));
    EXPECT_EQ(overlay->sourcequalityBtn()->title(ui::ControlState::Normal), QStringLiteral("标清"));
    EXPECT_EQ(told(), 1);

    // Still not offered: nothing more is said.
    qDeleteAll(TipManager::bars());
    loseAndGetBack(QStringLiteral("/back/258.flv"));
    EXPECT_EQ(told(), 0);

    // Offered again: the pick plays again.
    offer({{"标清", "http://127.0.0.1:9/again/258.flv"}, {"超清", "http://127.0.0.1:9/again/261.flv"}});
    loseAndGetBack(QStringLiteral("/again/261.flv"));
    EXPECT_EQ(view->dataManager()->qualityTag(), QStringLiteral("超清"));
    EXPECT_EQ(overlay->sourcequalityBtn()->title(ui::ControlState::Normal), QStringLiteral("超清"));
    EXPECT_EQ(told(), 0);
}

// Data that cannot be played is a failure with its tap, tried again in the stream's rhythm (the
// service may mend it), never in a loop; a recording's end is the end.
TEST_F(PlayerViewTest, UnplayableDataFailsWithItsTapAndIsTriedAgainAtItsSpacing) {
    answerAddresses();
    FakePlayer *player = play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
    player->post(N::IsPreparedToPlayDidChange);
    QVPlayStatusView *status = view->controlView()->activity();
    // Each address the service gives is as unplayable as the first.
    int failures = 0;
    auto unplayable = [&] {
        ++failures;
        player->post(N::PlaybackDidFinish, finish(1, -1094995529)); // invalid data
        EXPECT_EQ(view->state(), 0);
        EXPECT_EQ(status->subStatusLabel()->text(), QStringLiteral("视频获取失败"));
        EXPECT_TRUE(status->statusBtn()->isEnabled());
    };
    unplayable();
    // Every address fetched is reloaded once and fails in turn.
    for (double t = 0; t < 60; t += 0.5) {
        clock.advance(0.5);
        ASSERT_TRUE(zorvtest::repliesHandled());
        if (player->reloads.size() == failures)
            unplayable();
    }
    EXPECT_GE(addressRequests(), 3) << "tried again by itself";
    EXPECT_LE(addressRequests(), 9) << "at the run's spacing, not in a loop";
    // A tap tries at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isStreamRetryPending(); }, 3000));
    const int before = addressRequests();
    status->statusBtn()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return addressRequests() == before + 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->reloads.size() == failures; }, 3000));
    EXPECT_EQ(view->state(), 2) << "a failed stream loads afresh";

    player->live = false;
    player->post(N::PlaybackDidFinish, finish(0));
    EXPECT_EQ(view->state(), 5);
    const int asked = addressRequests();
    clock.advance(60);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(addressRequests(), asked);
}

// A live stream has no end of its own: when it stops coming the service is asked once, at once.
// Its end of the broadcast shows as ended and nothing more is asked; an address it still hands
// out is loaded again under the spinner, and the stream plays.
TEST_F(PlayerViewTest, ALiveStreamThatStopsComingAsksTheServiceWhetherItEnded) {
    answerError(121000, QStringLiteral("主播已下播"));
    FakePlayer *player = play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
    player->post(N::IsPreparedToPlayDidChange);
    player->post(N::PlaybackDidFinish, finish(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->videoURL().isEmpty(); }, 5000));
    EXPECT_EQ(view->state(), 6);
    EXPECT_EQ(view->controlView()->activity()->statusLabel()->text(), QStringLiteral("主播已下播"));
    clock.advance(60);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(addressRequests(), 1) << "an ended broadcast is not asked for again and again";
    view->resetPlayer();
    service.clearRequests();

    answerAddresses(QStringLiteral("http://127.0.0.1:9/back"));
    player = play();
    player->post(N::IsPreparedToPlayDidChange);
    player->post(N::PlaybackDidFinish, finish(0));
    EXPECT_EQ(view->state(), 0) << "the still picture says at once that the stream is lost";
    EXPECT_EQ(view->controlView()->activity()->subStatusLabel()->text(), QStringLiteral("视频获取失败"))
        << "the stream failed, not the network";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->reloads.isEmpty(); }, 5000));
    EXPECT_EQ(addressRequests(), 1);
    EXPECT_EQ(player->reloads.last().path(), QStringLiteral("/back/259.flv"));
    EXPECT_EQ(view->state(), 3);
    player->post(N::IsPreparedToPlayDidChange);
    player->load = MediaLoadState::Playable;
    player->post(N::LoadStateDidChange);
    EXPECT_EQ(view->state(), 4);
}

// A run of fetches ends with the service's own answer (121000 ends the broadcast, 121001 goes back
// 2 s later), a room handed over while its service is away plays once it answers, and after
// leaving nothing is fetched any more.
TEST_F(PlayerViewTest, TheServicesAnswerOrLeavingEndsTheFetches) {
    struct Row {
        const char *what;
        int code; // the service's answer at the next try; 0: addresses
        int state;
        int backs;
    };
    // The state is the one the run showed, except for the end of the broadcast.
    for (const Row &row : QList<Row>{{"ended", 121000, 6, 0}, {"closed", 121001, 1, 1}}) {
        SCOPED_TRACE(row.what);
        FakePlayer *player = play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
        int backs = 0;
        view->goBackBlock = [&] { ++backs; };
        service.answerAll({.hangUp = true});
        player->post(N::PlaybackDidFinish, finish(1, -1004));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isStreamRetryPending(); }, 5000));
        answerError(row.code, QStringLiteral("主播已下播"));
        clock.advance(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->videoURL().isEmpty(); }, 5000));
        EXPECT_EQ(view->state(), row.state);
        EXPECT_EQ(view->controlView()->activity()->statusLabel()->text(), QStringLiteral("主播已下播"));
        EXPECT_FALSE(view->isStreamRetryPending());
        clock.advance(2);
        EXPECT_EQ(backs, row.backs);
        view->goBackBlock = {};
        view->resetPlayer();
        service.clearRequests();
    }

    // The room's first address cannot be fetched: it waits for its service and then plays.
    service.answerAll({.hangUp = true});
    int failures = 0;
    view->playRoom(anchor, nullptr, [&](const ZVError &) { ++failures; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isStreamRetryPending(); }, 5000));
    EXPECT_EQ(view->state(), 1);
    EXPECT_TRUE(view->controlView()->activity()->statusLabel()->text().isEmpty());
    answerAddresses(QStringLiteral("http://127.0.0.1:9/first"));
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->player() != nullptr; }, 5000));
    EXPECT_EQ(view->videoURL().path(), QStringLiteral("/first/259.flv"));
    EXPECT_EQ(view->state(), 2);
    EXPECT_EQ(failures, 0);

    // Left while the service is away: nothing more is asked for.
    service.answerAll({.hangUp = true});
    media.last->post(N::PlaybackDidFinish, finish(1, -1004));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isStreamRetryPending(); }, 5000));
    const int asked = addressRequests();
    view->resetPlayer();
    clock.advance(60);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(addressRequests(), asked);
    EXPECT_EQ(view->state(), 5);
    EXPECT_FALSE(view->isStreamRetryPending());
}

TEST_F(PlayerViewTest, RepliesOfAnEndedVisitChangeNothing) {
    answerAddresses(QStringLiteral("http://127.0.0.1:9/stale"));
    service.answerAll(
        {.body =
             QJsonDocument(
                 QJsonObject{{"error", 0},
                             {"msg", ""},
                             {"data", QJsonObject{{"q_list", QJsonArray{"高清"}},
                                                  {"video",
                                                   QJsonObject{{"高清", "http://127.0.0.1:9/stale/259.flv"}}},
                                                  {"expire", 1800}}}})
                 .toJson(),
         .delayMs = 300});
    FakePlayer *player = play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->networkStatus() != 0; }, 2000));
    player->post(N::PlaybackDidFinish, finish(1, -1004)); // recovery fetch under way
    view->setState(0);
    view->controlView()->activity()->statusBtn()->click(); // a retry fetch as well
    view->resetPlayer();
    EXPECT_FALSE(view->isRequestServiceLivingStatus());
    FakePlayer *next = play(QUrl(QStringLiteral("http://127.0.0.1:9/next/259.flv")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return addressRequests() >= 1; }, 3000));
    ASSERT_TRUE(zorvtest::repliesHandled()); // the old recovery's late answer too
    EXPECT_TRUE(next->reloads.isEmpty());
    EXPECT_EQ(view->videoURL().path(), QStringLiteral("/next/259.flv"));
    EXPECT_EQ(view->state(), 2);
}

// The room screen hands its record over and the data manager fetches the address once; an
// answer for a room already left plays nothing, and a failure reaches the room's hook.
TEST_F(PlayerViewTest, AHandedRoomIsFetchedOnceAndALeftRoomsReplyChangesNothing) {
    view->dataManager()->removeAllCachedStreams();
    int failures = 0;
    auto failed = [&](const ZVError &) { ++failures; };

    // A slow answer for a room the user leaves before it comes.
    const QJsonObject slow{
        {"error", 0},
        {"msg", ""},
        {"data", QJsonObject{{"q_list", QJsonArray{"高清"}},
                             {"video", QJsonObject{{"高清", "http://127.0.0.1:9/left/259.flv"}}},
                             {"expire", 1800}}}};
    service.answerAll({.body = QJsonDocument(slow).toJson(), .delayMs = 300});
    view->playRoom(anchor, nullptr, failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return addressRequests() == 1; }, 3000));
    view->resetPlayer();

    auto next = std::make_shared<IdsFeedItem>();
    next->setJump_id(QStringLiteral("10002"));
    answerAddresses(QStringLiteral("http://127.0.0.1:9/next"));
    view->playRoom(next, nullptr, failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->videoURL().isEmpty(); }, 3000));
    ASSERT_TRUE(zorvtest::repliesHandled()); // the left room's late answer too
    EXPECT_EQ(addressRequests(), 2);
    EXPECT_EQ(view->videoURL().path(), QStringLiteral("/next/259.flv"));
    EXPECT_EQ(media.made, 1);
    EXPECT_EQ(failures, 0);

    // A room the service refuses: the address is cleared and the room's hook told.
    view->resetPlayer();
    auto closed = std::make_shared<IdsFeedItem>();
    closed->setJump_id(QStringLiteral("10011"));
    answerError(121001, QStringLiteral("房间已关闭"));
    view->playRoom(closed, nullptr, failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, 3000));
    EXPECT_EQ(addressRequests(), 3);
    EXPECT_TRUE(view->videoURL().isEmpty());
}

// A tap on a failed stream fetches at once. A final answer drops the address and shows the
// service's words without a tap (121001/121002 go back 2 s later); an answer that is not now keeps
// the address, says what is known (the service's words, or that the network failed) with its tap,
// and the run goes on.
TEST_F(PlayerViewTest, RetryAndFetchFailures) {
    struct Row {
        const char *what;
        int errorCode; // 0: addresses answered; -1: the service out of reach
        int state;
        bool goesBack;
        const char *says; // the status's words under its refresh icon, for an answer not now
    };
    for (const Row &row : QList<Row>{{"address", 0, 2, false, nullptr},
                                     {"ended", 121000, 6, false, nullptr},
                                     {"no such room", 121002, 0, true, nullptr},
                                     {"closed", 121001, 0, true, nullptr},
                                     {"busy", 100500, 0, false, "房间不存在"},
                                     {"out of reach", -1, 1, false, "网络异常"}}) {
        SCOPED_TRACE(row.what);
        if (row.errorCode > 0)
            answerError(row.errorCode);
        else if (row.errorCode < 0)
            service.answerAll({.hangUp = true});
        else
            answerAddresses(QStringLiteral("http://127.0.0.1:9/retry"));
        FakePlayer *player = play();
        int backs = 0;
        view->goBackBlock = [&] { ++backs; };
        view->setState(0);
        const int before = addressRequests();
        QVPlayStatusView *status = view->controlView()->activity();
        status->statusBtn()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return addressRequests() == before + 1; }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isRequestServiceLivingStatus(); }, 3000));
        EXPECT_EQ(view->state(), row.state);
        if (!row.errorCode) {
            EXPECT_EQ(player->reloads.value(0).path(), QStringLiteral("/retry/259.flv"));
        } else if (row.says) {
            // Kept for the next try, which comes by itself, or at once with a tap.
            EXPECT_FALSE(view->videoURL().isEmpty());
            EXPECT_TRUE(status->statusBtn()->isEnabled());
            EXPECT_EQ(status->subStatusLabel()->text(), QString::fromUtf8(row.says));
            EXPECT_TRUE(view->isStreamRetryPending());
        } else {
            EXPECT_TRUE(view->videoURL().isEmpty());
            EXPECT_FALSE(status->statusBtn()->isEnabled());
            EXPECT_EQ(status->statusLabel()->text(), QStringLiteral("房间不存在"));
            EXPECT_FALSE(view->isStreamRetryPending());
        }
        clock.advance(2.0);
        EXPECT_EQ(backs, row.goesBack ? 1 : 0);
        view->goBackBlock = {};
        view->resetPlayer();
        view->dataManager()->removeAllCachedStreams();
    }
}

TEST_F(PlayerViewTest, CellularPromptHoldsTheStreamUntilAccepted) {
    ReachabilityMonitor::sharedMonitor().startMonitoring();
    ScopedNetworkStatus cellular(NetworkStatus::ViaCellular);
    ZVSettingsStore::sharedInstance().setIsTipNoWIFI(true);
    FakePlayer *player = play();
    EXPECT_EQ(view->state(), 7);
    EXPECT_EQ(player->prepares, 0);
    EXPECT_TRUE(view->isWWANShowingAlert());
    QList<ui::AlertBase *> alerts = ui::AlertBase::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->tag(), 103);
    alerts.first()->clickButtonAtIndex(alerts.first()->cancelButtonIndex());
    clock.advance(1);
    EXPECT_EQ(view->state(), 7);
    EXPECT_TRUE(view->isPauseByUser());
    EXPECT_FALSE(view->isWWANShowingAlert());

    // The probe turning to cellular asks again; accepting plays, and nothing asks again.
    view->resetPlayer();
    player = play();
    alerts = ui::AlertBase::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    alerts.first()->clickButtonAtIndex(1);
    clock.advance(1);
    EXPECT_EQ(view->state(), 2);
    EXPECT_EQ(player->prepares, 1);
    EXPECT_EQ(player->reloads.size(), 1);
    EXPECT_TRUE(view->isWWANShowAlert());
    view->resetPlayer();
    player = play();
    EXPECT_TRUE(ui::AlertBase::visibleAlerts().isEmpty());
    EXPECT_EQ(view->state(), 2);
    ReachabilityMonitor::sharedMonitor().stopMonitoring();
}

TEST_F(PlayerViewTest, GiftsAreRefusedMoreThanTwentySecondsAfterTheEnd) {
    play();
    EXPECT_FALSE(view->isPlayerManmadeForbidSendGift());
    view->showError({QStringLiteral("live"),
                     121000,
                     {{ZVError::kLocalizedDescriptionKey, QStringLiteral("主播休息了")}}});
    EXPECT_EQ(view->state(), 6);
    EXPECT_EQ(view->controlView()->activity()->statusLabel()->text(), QStringLiteral("主播休息了"));
    clock.advance(20);
    EXPECT_FALSE(view->isPlayerManmadeForbidSendGift());
    clock.advance(1);
    EXPECT_TRUE(view->isPlayerManmadeForbidSendGift());
    view->setState(4);
    EXPECT_FALSE(view->isPlayerManmadeForbidSendGift());
}

TEST_F(PlayerViewTest, ActivityAudioRouteAndReset) {
    FakePlayer *player = play();
    ZVSettingsStore::sharedInstance().setIsBackGroundPlay(false);
    NotificationCenter::defaultCenter().post(ui::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(player->playing);
    NotificationCenter::defaultCenter().post(ui::kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(player->reloads.size(), 1);
    ZVSettingsStore::sharedInstance().setIsBackGroundPlay(true);
    NotificationCenter::defaultCenter().post(ui::kApplicationWillResignActiveNotification);
    EXPECT_TRUE(player->playing);

    view->startAction(); // paused by the user; headphones pulled out play anyway
    EXPECT_FALSE(player->playing);
    NotificationCenter::defaultCenter().post(QVMediaModule::kRouteChangeNotification, nullptr,
                                             {{QVMediaModule::kRouteChangeReasonKey, 2}});
    EXPECT_TRUE(player->playing);

    view->deleyGoBack();
    view->resetPlayer();
    EXPECT_EQ(view->player(), nullptr);
    EXPECT_EQ(view->state(), 5);
    EXPECT_EQ(DelayedCalls::pendingCount(view), 0);
    EXPECT_FALSE(RoomScreenState::shared().hasStreamAddress());
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(N::PlaybackDidFinish), 0);
}

TEST_F(PlayerViewTest, NoAddressKeepsThePlayerAndDropsTheObservers) {
    FakePlayer *player = play();
    view->setVideoURL(QUrl());
    EXPECT_EQ(view->player(), player);
    EXPECT_TRUE(RoomScreenState::shared().hasStreamAddress());
    player->post(N::IsPreparedToPlayDidChange);
    EXPECT_EQ(view->state(), 2);
}

TEST_F(PlayerViewTest, AudienceCountFormat) {
    for (auto [count, text] :
         {std::pair{qint64(0), "0"}, {9999, "9999"}, {10000, "1.0万"}, {12345, "1.2万"}, {99999, "10.0万"}}) {
        EXPECT_EQ(QVPlayerView::audienceText(count), QString::fromUtf8(text));
    }
}
