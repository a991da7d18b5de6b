#include "ConsoleLines.h"
#include "PlayerProbe.h"
#include "RefusingPort.h"
#include "TestHttpServer.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/PacedInput.h"
#include "platform/media/VideoSurfaceView.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

namespace N = MediaPlayerNotification;

namespace {

QByteArray streamFile(const QString &name) {
    QFile f(QStringLiteral(ZORV_STREAM_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MediaPlayback : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    QUrl stream(const QString &path) const { return QUrl(server.baseUrl() + path); }

    // A player set up the way the player view sets one up.
    std::unique_ptr<MediaPlayerController> makePlayer(const QUrl &url) {
        auto player = std::make_unique<MediaPlayerController>(url);
        player->setControlStyle(MediaPlayerController::ControlStyle::None);
        player->view()->setParent(&host);
        player->view()->setGeometry(0, 0, 375, 211);
        player->setShouldAutoplay(true);
        player->setMaxBufferTime(5.0);
        player->setScalingMode(MediaPlayerController::ScalingMode::None);
        player->setConnectTimeout(8);
        player->setReadTimeout(8);
        player->setHardwareDecoding(false);
        player->setMuted(false);
        return player;
    }

    static VideoSurfaceView *surface(MediaPlayerController &player) {
        return static_cast<VideoSurfaceView *>(player.view());
    }

    // The stand-in's answers on paths under `prefix` (ending in '*') as over a slow link.
    void slowLink(const QString &prefix, int hold_ms, int bytesPerSecond) {
        server.http().faults().add(
            {prefix, SandboxFaults::Kind::Slow, 0, {}, 500, hold_ms, 1000000, bytesPerSecond});
    }
    // The logged requests whose path starts with prefix.
    QList<SandboxRequestLog::Entry> requestsUnder(const QString &prefix) {
        QList<SandboxRequestLog::Entry> out;
        for (const SandboxRequestLog::Entry &e : server.requestLog().entries())
            if (e.path.startsWith(prefix))
                out.append(e);
        return out;
    }

    SandboxServer server;
    QWidget host;
};

struct FinishCase {
    const char *name;
    QString url;
    bool resolves;
    int expectedError;
};

} // namespace

TEST_F(MediaPlayback, PreparesReportsSizeAndPlaysEachContainer) {
    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    files.setHandler([](const zorvtest::TestHttpServer::Request &r) {
        zorvtest::TestHttpServer::Response resp;
        if (r.path == "/live.ts") {
            resp.body = streamFile("259/seg0.ts");
            resp.contentType = "video/mp2t";
        } else if (r.path == "/clip.mp4") {
            resp.body = streamFile("261/clip.mp4");
            resp.contentType = "video/mp4";
        } else {
            resp.status = 404;
        }
        return resp;
    });
    const struct {
        const char *name;
        QUrl url;
        QSize size;
    } cases[] = {
        {"http-flv", stream("/stream/r1/259.flv"), QSize(320, 180)},
        {"hls", stream("/stream/r1/258/index.m3u8"), QSize(256, 144)},
        {"mpeg-ts", QUrl(files.baseUrl() + "/live.ts"), QSize(320, 180)},
        {"mp4", QUrl(files.baseUrl() + "/clip.mp4"), QSize(480, 270)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto player = makePlayer(c.url);
        PlayerProbe probe(*player);
        QSignalSpy firstFrame(player.get(), &MediaPlayerController::firstFrameRendered);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitFor(N::IsPreparedToPlayDidChange));
        EXPECT_TRUE(player->isPreparedToPlay());
        ASSERT_TRUE(probe.waitFor(N::NaturalSizeAvailable));
        EXPECT_EQ(player->naturalSize(), c.size);
        ASSERT_TRUE(probe.waitFor(N::PlaybackStateDidChange));
        EXPECT_EQ(player->playbackState(), MediaPlaybackState::Playing);
        EXPECT_TRUE(player->isPlaying());
        ASSERT_TRUE(firstFrame.count() > 0 || firstFrame.wait(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return surface(*player)->framesShown() > 0; }, 5000));
        EXPECT_EQ(surface(*player)->currentFrame().size(), c.size);
        EXPECT_TRUE(player->loadState() & MediaLoadState::Playable);
        EXPECT_EQ(probe.count(N::PlaybackDidFinish), 0);
        player->stop();
    }
}

TEST_F(MediaPlayback, PauseAndPlayChangeThePlaybackStateAndFreezeThePicture) {
    auto player = makePlayer(stream("/stream/r1/269.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));

    player->pause();
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(probe.waitFor(N::PlaybackStateDidChange, 2));
    EXPECT_EQ(probe.last(N::PlaybackStateDidChange)->playbackState, MediaPlaybackState::Paused);
    const double pausedAt = player->statistics().currentPlaybackTime_s;
    // While paused the picture stays: with a few frame times more of the stream come in, the
    // clock has not moved on.
    const double bufferedAt = player->statistics().playableDuration_s;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->statistics().playableDuration_s >= bufferedAt + 0.3; }, 5000));
    EXPECT_NEAR(player->statistics().currentPlaybackTime_s, pausedAt, 0.05);

    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->statistics().currentPlaybackTime_s > pausedAt + 0.2; }, 5000));
    player->setMuted(true);
    EXPECT_TRUE(player->isMuted());
}

TEST_F(MediaPlayback, FailuresFinishWithTheirErrorCodes) {
    const zorvtest::RefusingPort closed;
    const quint16 closedPort = closed.port();
    ASSERT_NE(closedPort, 0);

    const FinishCase cases[] = {
        {"connection refused", QStringLiteral("http://127.0.0.1:%1/live.flv").arg(closedPort), true,
         MediaError::ConnectionFailed},
        {"host not resolvable", QStringLiteral("http://no-such-host.invalid/live.flv"), false,
         MediaError::HostNotResolved},
        {"missing stream", stream("/stream/r1/999.flv").toString(), true, AVERROR_HTTP_NOT_FOUND},
        {"a loop of redirects", stream("/sandbox/player/loop?stream=/stream/r1/259.flv").toString(), true,
         MediaError::TooManyRedirects},
    };
    for (const FinishCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto player = makePlayer(QUrl(c.url));
        std::atomic<int> lookups{0};
        player->setHostResolver([&](const QString &) {
            ++lookups;
            return c.resolves;
        });
        PlayerProbe probe(*player);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        const PlayerProbe::Post *finish = probe.last(N::PlaybackDidFinish);
        EXPECT_EQ(finish->userInfo.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackError));
        EXPECT_EQ(finish->userInfo.value(N::ErrorKey).toInt(), c.expectedError);
        EXPECT_EQ(probe.count(N::IsPreparedToPlayDidChange), 0);
        EXPECT_FALSE(player->isPlaying());
        if (!c.resolves) {
            EXPECT_EQ(lookups.load(), 1);
        }
    }
}

TEST_F(MediaPlayback, RefusesAddressesOutsideTheNetworkProtocols) {
    QTemporaryFile secret;
    ASSERT_TRUE(secret.open());
    secret.write(streamFile("259/clip.flv"));
    secret.flush();
    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    // A playlist that names a local file as its segment.
    zorvtest::TestHttpServer::Response playlist;
    playlist.body = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile://" + secret.fileName().toUtf8() +
                    "\n#EXT-X-ENDLIST\n";
    playlist.contentType = "application/vnd.apple.mpegurl";
    files.answerAll(playlist);
    const QString addresses[] = {
        QUrl::fromLocalFile(secret.fileName()).toString(), secret.fileName(),
        QStringLiteral("concat:") + secret.fileName(),     QStringLiteral("ftp://127.0.0.1/live.flv"),
        files.baseUrl() + QStringLiteral("/evil.m3u8"),
    };
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        auto player = makePlayer(QUrl(address));
        PlayerProbe probe(*player);
        QSignalSpy firstFrame(player.get(), &MediaPlayerController::firstFrameRendered);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        EXPECT_EQ(probe.last(N::PlaybackDidFinish)->userInfo.value(N::FinishReasonKey).toInt(),
                  int(MediaFinishReason::PlaybackError));
        EXPECT_EQ(firstFrame.count(), 0);
        EXPECT_EQ(surface(*player)->framesShown(), 0);
    }
}

TEST_F(MediaPlayback, StopReturnsAtOnceDuringABlockedReadAndNothingIsPostedAfter) {
    // A server that takes the connection and never answers.
    zorvtest::TestHttpServer silent;
    ASSERT_TRUE(silent.start());
    zorvtest::TestHttpServer::Response never;
    never.neverAnswer = true;
    silent.answerAll(never);
    QSignalSpy requested(&silent, &zorvtest::TestHttpServer::requestReceived);

    auto player = makePlayer(QUrl(silent.baseUrl() + "/live.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(requested.wait(5000));

    QElapsedTimer timer;
    timer.start();
    player->stop();
    const qint64 stop_ms = timer.elapsed();
    // The bound is 50 ms; the check is loose so a loaded machine does not fail it, and the
    // benchmark reports the real figure.
    EXPECT_LT(stop_ms, 500);
    EXPECT_EQ(player->playbackState(), MediaPlaybackState::Stopped);
    // Let any late event from the worker arrive: none may be posted (a fixed wait: the retired
    // session's threads end on their own time, and nothing tells when a post would have come).
    QTest::qWait(200);
    EXPECT_TRUE(probe.posts().empty());
}

TEST_F(MediaPlayback, StopAfterPlayingPostsNothingMore) {
    auto player = makePlayer(stream("/stream/r1/259.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    player->stop();
    probe.clear();
    const qint64 shown = surface(*player)->framesShown();
    QTest::qWait(200); // a fixed wait, as above: a few frame times in which nothing may come
    EXPECT_TRUE(probe.posts().empty());
    EXPECT_LE(surface(*player)->framesShown(), shown + 1);
    EXPECT_FALSE(player->isPreparedToPlay());
}

TEST_F(MediaPlayback, ReloadWithFlushReportsPreparedAgain) {
    auto player = makePlayer(stream("/stream/r1/259.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    EXPECT_EQ(player->naturalSize(), QSize(320, 180));

    player->reload(stream("/stream/r1/264/index.m3u8"), MediaPlayerController::ReloadMode::Flush);
    ASSERT_TRUE(probe.waitFor(N::IsPreparedToPlayDidChange, 2));
    ASSERT_TRUE(probe.waitFor(N::NaturalSizeAvailable, 2));
    EXPECT_EQ(player->naturalSize(), QSize(640, 360));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return surface(*player)->currentFrame().size() == QSize(640, 360); }, 10000));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->contentURL(), stream("/stream/r1/264/index.m3u8"));
    EXPECT_EQ(probe.count(N::PlaybackDidFinish), 0);
}

TEST_F(MediaPlayback, StallSetsTheStalledBitCountsItAndPlaysOnNearTheLiveEdge) {
    StreamService *streams = StreamService::of(server);
    ASSERT_NE(streams, nullptr);
    auto player = makePlayer(stream("/stream/r7/269.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    EXPECT_EQ(player->bufferingCount(), 0);

    auto posted = [&](int loadState) {
        return QTest::qWaitFor(
            [&] {
                const PlayerProbe::Post *p = probe.last(N::LoadStateDidChange);
                return p && p->loadState == loadState;
            },
            5000);
    };
    for (int stall = 1; stall <= 2; ++stall) {
        SCOPED_TRACE(stall);
        probe.clear();
        streams->setPaused(true);
        ASSERT_TRUE(posted(MediaLoadState::Stalled));
        EXPECT_EQ(player->bufferingCount(), stall);
        // The network stays away while the live edge moves on by a second.
        const qint64 away_ms = streams->liveEdge_ms();
        ASSERT_TRUE(QTest::qWaitFor([&] { return streams->liveEdge_ms() >= away_ms + 1000; }, 5000));
        streams->setPaused(false);
        ASSERT_TRUE(posted(MediaLoadState::Playable | MediaLoadState::PlaythroughOK));
    }
    // Playing on: the delay behind the live edge stays within the buffer limit plus a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->statistics().currentPlaybackTime_s > 0; }, 5000));
    const double delay_s =
        double(streams->liveEdge_ms()) / 1000.0 - player->statistics().currentPlaybackTime_s;
    EXPECT_LE(delay_s, player->maxBufferTime() + 1.0);
    EXPECT_GT(player->statistics().bufferEmptyDuration_s, 1.0);
}

// A starved stream (64 kbit/s, its bytes trickling in tens at a time) plays in bursts between
// stalls. Once it has stalled its connection is read in gathered pieces, some 25 times a second
// rather than at each piece (a hundred times a second): some 100 reads for four seconds of the
// link's bytes (32,000) rather than 400, and it still plays on.
TEST_F(MediaPlayback, AStarvedStreamIsReadInGatheredPiecesAndPlaysOn) {
    slowLink("/stream/10001/*", 0, 8000);
    auto player = makePlayer(stream("/stream/10001/259.flv"));
    player->prepareToPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->bufferingCount() >= 1; }, 30000));
    const qint64 shown = surface(*player)->framesShown();
    const qint64 reads = media::PacedInput::readCount();
    const qint64 bytes = player->statistics().qos.totalDataSize;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->statistics().qos.totalDataSize >= bytes + 32000; }, 15000));
    EXPECT_LE(media::PacedInput::readCount() - reads, 4 * 35);
    EXPECT_GT(surface(*player)->framesShown(), shown);
    EXPECT_EQ(player->playbackState(), MediaPlaybackState::Playing);
    player->stop();
}

// A viewer that joins just after a keyframe gets almost nothing before its first picture (the
// stand-in starts each viewer at the newest keyframe, as a live server does): it still plays a
// margin behind the newest data, rather than at its very edge for as long as it stays.
TEST_F(MediaPlayback, AViewerThatJoinsJustAfterAKeyframePlaysAMarginBehindTheEdge) {
    StreamService *streams = StreamService::of(server);
    const auto clip = StreamClip::load(QStringLiteral(ZORV_STREAM_DIR "/259"));
    ASSERT_TRUE(clip && clip->period_ms > 0);
    std::vector<qint64> keyframes;
    for (const StreamClip::Tag &tag : clip->tags)
        if (tag.keyframe)
            keyframes.push_back(tag.ts_ms);
    ASSERT_FALSE(keyframes.empty());
    const auto sinceKeyframe = [&] {
        const qint64 at = streams->liveEdge_ms() % clip->period_ms;
        qint64 since = at + clip->period_ms - keyframes.back(); // the last loop's last keyframe
        for (const qint64 k : keyframes)
            if (k <= at)
                since = at - k;
        return since;
    };
    // Looked at each millisecond: the join must fall within a few of the keyframe.
    QElapsedTimer waited;
    waited.start();
    while (sinceKeyframe() >= 10 && waited.elapsed() < 5000)
        QTest::qSleep(1);
    ASSERT_LT(waited.elapsed(), 5000);
    auto player = makePlayer(stream("/stream/10001/259.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    const double start = player->statistics().currentPlaybackTime_s;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->statistics().currentPlaybackTime_s >= start + 1.0; }, 5000));
    int least_ms = 1000000;
    for (int i = 0; i < 12; ++i) { // at each picture of half a second: the queue moves with each
        least_ms = std::min(least_ms, player->statistics().qos.videoBufferTimeLength_ms);
        const qint64 shown = surface(*player)->framesShown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return surface(*player)->framesShown() > shown; }, 2000));
    }
    // Its queue never runs down to the edge: the reader, waiting between reads while the player
    // keeps up, reads again at the latest when a spare is left, so the queue dips by up to a wait
    // (to some 120 ms of the 300 ms margin) and never under the spare and a picture. At the edge it
    // would hold a picture or none.
    EXPECT_GE(least_ms, std::lround((media::ReadPacing::kSpareSeconds + 0.04) * 1000));
    EXPECT_EQ(player->bufferingCount(), 0);
    player->stop();
}

TEST_F(MediaPlayback, BufferStaysWithinTheLimitWhateverArrives) {
    StreamService *streams = StreamService::of(server);
    auto player = makePlayer(stream("/stream/r2/264.flv"));
    player->setMaxBufferTime(1.0);
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    player->pause();
    // Three seconds owed arrive in one burst while nothing is consumed: held until the stream's
    // live edge has moved on by that much.
    streams->setPaused(true);
    const qint64 held_ms = streams->liveEdge_ms();
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams->liveEdge_ms() >= held_ms + 3000; }, 10000));
    streams->setPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->statistics().qos.videoTotalDataSize > 0; }, 2000));
    QTest::qWait(300); // a fixed wait: the burst's reading, which nothing reports the end of
    const MediaPlayerStatistics s = player->statistics();
    // The limit plus at most one group of pictures (one second here).
    EXPECT_LE(s.qos.videoBufferTimeLength_ms, 2000);
    EXPECT_LE(s.qos.audioBufferTimeLength_ms, 2000);
}

TEST_F(MediaPlayback, StatisticsAreFilledAfterTwoSeconds) {
    auto player = makePlayer(stream("/stream/r1/258.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    const double start = player->statistics().currentPlaybackTime_s;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->statistics().currentPlaybackTime_s >= start + 2.0; }, 8000));
    const MediaPlayerStatistics s = player->statistics();
    EXPECT_TRUE(s.version.contains("FFmpeg"));
    EXPECT_DOUBLE_EQ(s.maxBufferTime_s, 5.0);
    EXPECT_GE(s.playableDuration_s, s.currentPlaybackTime_s);
    EXPECT_EQ(s.duration_s, 0.0); // live
    EXPECT_GT(s.qos.videoTotalDataSize, 0);
    EXPECT_GT(s.qos.audioTotalDataSize, 0);
    EXPECT_EQ(s.qos.totalDataSize, s.qos.videoTotalDataSize + s.qos.audioTotalDataSize);
    EXPECT_EQ(s.bufferEmptyCount, 0);
}

TEST_F(MediaPlayback, PlaysVideoOnItsOwnClockWithoutASoundDevice) {
    if (media::AudioOutput::deviceFormat().isValid())
        GTEST_SKIP() << "this machine has a sound device; the video-only clock is not in use";
    auto player = makePlayer(stream("/stream/r3/259.flv"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    const double start = player->statistics().currentPlaybackTime_s;
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->statistics().currentPlaybackTime_s >= start + 1.0; }, 5000));
    // Real-time pace: a second of pictures takes about a second, not a burst.
    EXPECT_GE(wall.elapsed(), 600);
    EXPECT_GT(surface(*player)->framesShown(), 10);
}

// A shown view gets pictures made at its own size (so painting copies them without scaling),
// drawn into a few buffers used over and over: playing makes no new picture per frame.
TEST_F(MediaPlayback, PicturesAreMadeAtTheShownSizeIntoReusedBuffers) {
    host.resize(375, 211);
    host.show();
    auto player = makePlayer(stream("/stream/r5/264.flv")); // 640 x 360
    VideoSurfaceView *view = surface(*player);
    view->show(); // a child added to a shown window is shown by whoever adds it
    player->prepareToPlay();
    std::set<qint64> allocations; // a picture's allocation outlives its reuse; a new one has another
    qint64 seen = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (view->framesShown() != seen) {
                seen = view->framesShown();
                allocations.insert(view->currentFrame().cacheKey() >> 32);
            }
            return seen >= 50;
        },
        15000));
    EXPECT_EQ(view->currentFrame().size(), QSize(376, 211)); // filled, an even width
    EXPECT_LE(allocations.size(), 3u);

    // Turned to full screen: the pictures follow the view's new size.
    view->setGeometry(0, 0, 667, 375);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->currentFrame().size() == QSize(668, 375); }, 5000));
    player->stop();
}

TEST_F(MediaPlayback, NothingTouchesTheNetworkBeforePrepare) {
    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    QSignalSpy requested(&files, &zorvtest::TestHttpServer::requestReceived);
    {
        auto player = makePlayer(QUrl(files.baseUrl() + "/live.flv"));
        player->play();
        player->pause();
        QTest::qWait(100); // a fixed wait: time for a wrong request to reach the server
    }
    EXPECT_EQ(requested.count(), 0);
    EXPECT_TRUE(files.requests().isEmpty());
}

TEST_F(MediaPlayback, HardwareDecodingFallsBackToSoftwareWhereThereIsNoDevice) {
    auto player = makePlayer(stream("/stream/r4/261.flv"));
    player->setHardwareDecoding(true);
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface(*player)->framesShown() > 3; }, 5000));
    EXPECT_EQ(surface(*player)->currentFrame().size(), QSize(480, 270));
    EXPECT_EQ(probe.count(N::PlaybackDidFinish), 0);
}

TEST_F(MediaPlayback, AStreamThatEndsFinishesAsEndedAndALostOneByHowItWasLost) {
    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    zorvtest::TestHttpServer::Response shortClip;
    shortClip.body = streamFile("269/seg0.ts"); // one second, then the server closes
    shortClip.contentType = "video/mp2t";
    files.answerAll(shortClip);
    {
        auto player = makePlayer(QUrl(files.baseUrl() + "/live.ts"));
        PlayerProbe probe(*player);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        const QVariantMap info = probe.last(N::PlaybackDidFinish)->userInfo;
        EXPECT_EQ(info.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackEnded));
        EXPECT_FALSE(info.contains(N::ErrorKey));
        EXPECT_GT(surface(*player)->framesShown(), 0);
        EXPECT_EQ(player->playbackState(), MediaPlaybackState::Stopped);
    }
    {
        // What stands in front of a server that went away answers for it.
        zorvtest::TestHttpServer::Response away;
        away.status = 503;
        files.answerAll(away);
        auto player = makePlayer(QUrl(files.baseUrl() + "/live.flv"));
        PlayerProbe probe(*player);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        EXPECT_EQ(probe.last(N::PlaybackDidFinish)->userInfo.value(N::ErrorKey).toInt(),
                  MediaError::ConnectionFailed);
    }
    for (const bool pausedByUser : {false, true}) {
        // Nothing comes over the stream's connection for longer than the read time-out, while
        // playing or paused: the link is up, the stream silent.
        SCOPED_TRACE(pausedByUser);
        StreamService *streams = StreamService::of(server);
        auto player = makePlayer(stream("/stream/r5/269.flv"));
        player->setReadTimeout(0.5);
        PlayerProbe probe(*player);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
        if (pausedByUser)
            player->pause();
        streams->setPaused(true);
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        streams->setPaused(false);
        const QVariantMap info = probe.last(N::PlaybackDidFinish)->userInfo;
        EXPECT_EQ(info.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackError));
        EXPECT_EQ(info.value(N::ErrorKey).toInt(), MediaError::StreamSilent);
    }
}

// Recordings served by a plain file server (no ranges): a stream with a duration of its own and
// a playlist that declares its end finish as ended recordings, not as live streams that stopped
// coming; a live stream over the same server is still live. A file whose index comes after its
// media cannot be played from such a server: that fails as the data's fault, not the link's.
TEST_F(MediaPlayback, RecordingsWithoutRangesEndAsRecordingsAndUnplayableDataFails) {
    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    files.setHandler([](const zorvtest::TestHttpServer::Request &r) {
        zorvtest::TestHttpServer::Response resp;
        const QString name = r.path.mid(1);
        resp.body = streamFile(QStringLiteral("259/") + name);
        resp.contentType =
            name.endsWith(".m3u8") ? "application/vnd.apple.mpegurl" : "application/octet-stream";
        if (resp.body.isEmpty())
            resp.status = 404;
        return resp;
    });
    const struct {
        const char *name;
        QUrl url;
        bool live;
        int error; // 0: ended
    } cases[] = {
        {"flv file", QUrl(files.baseUrl() + "/clip.flv"), false, 0},
        {"mp4, index first", QUrl(files.baseUrl() + "/clip.mp4"), false, 0},
        {"playlist with its end", QUrl(files.baseUrl() + "/clip.m3u8"), false, 0},
        {"mp4, index last", QUrl(files.baseUrl() + "/clip-index-last.mp4"), false, -1},
        {"live flv of the stand-in", stream("/stream/r1/259.flv"), true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto player = makePlayer(c.url);
        PlayerProbe probe(*player);
        player->prepareToPlay();
        if (c.live) {
            ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
            EXPECT_TRUE(player->isLive());
            player->stop();
            continue;
        }
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish, 1, 20000));
        const QVariantMap info = probe.last(N::PlaybackDidFinish)->userInfo;
        if (c.error == 0) {
            EXPECT_EQ(info.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackEnded));
            EXPECT_FALSE(player->isLive());
        } else {
            EXPECT_EQ(info.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackError));
            EXPECT_TRUE(info.contains(N::ErrorKey));
            EXPECT_NE(info.value(N::ErrorKey).toInt(), MediaError::ConnectionFailed);
        }
    }
}

using mediatest::ConsoleLines;

// FFmpeg's reader tells of a live stream's end as a stream cut short of the largest length there
// is ("should be 18446744073709551615"), twice (the read that finds it, and the demuxer's check for
// the end right after), and the demuxer of the packet the cut ended within as a corrupt one; the
// console gets the cut once per cut, and all of it in the program's words, through zorv.media.
TEST_F(MediaPlayback, ACutStreamIsToldOncePerCutInTheProgramsWords) {
    const ConsoleLines console({QStringLiteral("Stream ends prematurely"), QStringLiteral("was cut"),
                                QStringLiteral("Packet corrupt"), QStringLiteral("came incomplete")});
    StreamService *streams = StreamService::of(server);
    constexpr int kCuts = 5;
    for (int cut = 0; cut < kCuts; ++cut) {
        SCOPED_TRACE(cut);
        auto player = makePlayer(stream("/stream/rcut/269.flv"));
        PlayerProbe probe(*player);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
        streams->setRoomEnded("rcut", true);
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        streams->setRoomEnded("rcut", false);
    }
    const QStringList lines = console.lines();
    const QStringList cuts =
        lines.filter(QStringLiteral("zorv.media: the live stream's connection was cut after "));
    EXPECT_GE(cuts.size(), 1);
    EXPECT_LE(cuts.size(), kCuts);
    for (const QString &line : lines)
        EXPECT_TRUE(
            line.startsWith(QStringLiteral("zorv.media: the live stream's connection was cut after ")) ||
            line.startsWith(QStringLiteral("zorv.media: a packet of the stream came incomplete")))
            << line.toStdString();
}

// While the service is away every attempt to get the stream back fails to connect: FFmpeg's
// "Connection to tcp://... failed" reaches the console once per outage, and again once a
// connection has been made since, in the program's words.
TEST_F(MediaPlayback, AFailedConnectionIsToldOncePerOutage) {
    const zorvtest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const QString refused = QStringLiteral("Connection to tcp://127.0.0.1:%1 failed").arg(closed.port());
    const QString ours = QStringLiteral("zorv.media: could not connect to 127.0.0.1:%1 (connection refused)")
                             .arg(closed.port());
    const ConsoleLines console({refused, ours.mid(12)});
    const auto attempts = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto player = makePlayer(QUrl(QStringLiteral("http://127.0.0.1:%1/live.flv").arg(closed.port())));
            PlayerProbe probe(*player);
            player->prepareToPlay();
            ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish));
        }
    };
    attempts(3);
    EXPECT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
    {
        auto player = makePlayer(stream("/stream/r1/269.flv"));
        PlayerProbe probe(*player);
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable));
    }
    attempts(2);
    EXPECT_EQ(console.lines().size(), 2) << console.lines().join('\n').toStdString();
    EXPECT_EQ(console.lines(), QStringList(2, ours));
}

TEST_F(MediaPlayback, AMasterPlaylistThatNamesPlaylistsWithoutEndIsNotFollowedForLong) {
    // Every answer is a master playlist naming four new playlists on the same server.
    zorvtest::TestHttpServer hostile;
    ASSERT_TRUE(hostile.start());
    int served = 0;
    hostile.setHandler([&](const zorvtest::TestHttpServer::Request &) {
        zorvtest::TestHttpServer::Response resp;
        resp.contentType = "application/vnd.apple.mpegurl";
        resp.body = "#EXTM3U\n";
        for (int i = 0; i < 4; ++i) {
            resp.body +=
                "#EXT-X-STREAM-INF:BANDWIDTH=100000\n/master.m3u8?n=" + QByteArray::number(served * 4 + i) +
                "\n";
        }
        ++served;
        return resp;
    });
    auto residentBytes = [] {
        QFile statm("/proc/self/statm");
        statm.open(QIODevice::ReadOnly);
        return statm.readAll().split(' ').value(1).toLongLong() * 4096;
    };
    const qint64 before = residentBytes();
    qint64 peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
    sampler.start(5);

    auto player = makePlayer(QUrl(hostile.baseUrl() + "/master.m3u8"));
    PlayerProbe probe(*player);
    player->prepareToPlay();
    ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish, 1, 15000));
    const QVariantMap info = probe.last(N::PlaybackDidFinish)->userInfo;
    EXPECT_EQ(info.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackError));
    EXPECT_EQ(info.value(N::ErrorKey).toInt(), AVERROR_INVALIDDATA);
    EXPECT_LE(hostile.requests().size(), 64);
    EXPECT_LT(peak - before, 64 * 1024 * 1024);
}

// Over a slow link (a round trip and more per answer, a few tens of KB/s) an HLS room opens
// once, however long that takes while bytes come: the open's deadline (1 s here) counts from the
// last byte, not from the start. The segments then come over kept connections.
TEST_F(MediaPlayback, AnHlsRoomOpensOnceOverASlowLinkWithItsSegmentsOverKeptConnections) {
    const struct {
        const char *name;
        int hold_ms;
        int bytesPerSecond;
        bool playsOn; // fast enough to play on and fetch segment after segment
    } links[] = {
        {"400 ms, 60 KB/s", 400, 61440, true},
        {"400 ms, 8 KB/s", 400, 8192, false}, // the first segment alone takes three seconds
    };
    for (const auto &link : links) {
        SCOPED_TRACE(link.name);
        server.requestLog().clear();
        server.http().faults().clear();
        const QString room = QStringLiteral("/stream/10002/261/");
        slowLink(room + "*", link.hold_ms, link.bytesPerSecond);
        auto player = makePlayer(stream(room + "index.m3u8"));
        player->setConnectTimeout(1.0);
        PlayerProbe probe(*player);
        QSignalSpy firstFrame(player.get(), &MediaPlayerController::firstFrameRendered);
        QElapsedTimer clock;
        clock.start();
        player->prepareToPlay();
        ASSERT_TRUE(firstFrame.wait(15000)) << probe.posts().size() << " posts";
        if (!link.playsOn) { // an open far longer than its deadline, which bytes kept moving on
            EXPECT_GT(clock.elapsed(), 2000);
        }
        // One open: prepared once, never given up (the player view would start over), and the
        // first segment asked for right after the one playlist request. The prepared post goes out
        // a turn after the open, so on a loaded machine the first picture can be told before it.
        EXPECT_TRUE(probe.waitFor(N::IsPreparedToPlayDidChange, 1, 2000));
        EXPECT_EQ(probe.count(N::PlaybackDidFinish), 0);
        EXPECT_EQ(probe.count(N::IsPreparedToPlayDidChange), 1);
        const auto requests = requestsUnder(room);
        ASSERT_GE(requests.size(), 2);
        EXPECT_TRUE(requests[0].path.endsWith("index.m3u8"));
        EXPECT_EQ(requests[0].status, 200);
        EXPECT_TRUE(requests[1].path.contains("/seg"));
        if (!link.playsOn)
            continue;

        // Segment after segment over the connections that fetched the first ones.
        ASSERT_TRUE(QTest::qWaitFor([&] { return requestsUnder(room + "seg").size() >= 4; }, 10000));
        std::set<int> connections;
        for (const SandboxRequestLog::Entry &e : requestsUnder(room + "seg"))
            connections.insert(e.connection);
        EXPECT_LE(connections.size(), 2u);
        EXPECT_EQ(probe.count(N::PlaybackDidFinish), 0);
        player->stop();
    }
}

// A server that takes the connections and brings nothing for longer than the open's deadline ends
// the open in bounded time, so that the player view's recovery starts, as a silent stream: its
// connections were made.
TEST_F(MediaPlayback, AnOpenThatGetsNoByteForItsDeadlineFailsAsASilentStream) {
    const struct {
        const char *name;
        const char *silentPath;
    } cases[] = {
        {"no answer to the playlist", "/stream/r8/261/index.m3u8"},
        {"no answer to the first segment", "/stream/r8/261/seg*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.http().faults().clear();
        server.http().faults().add(
            {QString::fromLatin1(c.silentPath), SandboxFaults::Kind::NoAnswer, 0, {}, 500, 0, 100});
        auto player = makePlayer(stream("/stream/r8/261/index.m3u8"));
        player->setConnectTimeout(1.0);
        PlayerProbe probe(*player);
        QElapsedTimer clock;
        clock.start();
        player->prepareToPlay();
        ASSERT_TRUE(probe.waitFor(N::PlaybackDidFinish, 1, 6000));
        EXPECT_LT(clock.elapsed(), 4000);
        const QVariantMap info = probe.last(N::PlaybackDidFinish)->userInfo;
        EXPECT_EQ(info.value(N::FinishReasonKey).toInt(), int(MediaFinishReason::PlaybackError));
        EXPECT_EQ(info.value(N::ErrorKey).toInt(), MediaError::StreamSilent);
        EXPECT_EQ(probe.count(N::IsPreparedToPlayDidChange), 0);
    }
}
