// Plays RTMP from a real RTMP server on loopback: nginx with its RTMP module, fed by the ffmpeg
// tool from the build-time clip. Skipped, saying why, where nginx cannot start.
#include "PlayerProbe.h"
#include "RtmpServer.h"

#include "platform/media/VideoSurfaceView.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <random>

namespace {
const QString kClip = QStringLiteral(ZORV_STREAM_DIR "/259/clip.flv");
} // namespace

TEST(MediaRtmp, PlaysALiveStreamFromAnRtmpServer) {
    RtmpServer rtmp;
    const QString problem = rtmp.start(kClip);
    if (!problem.isEmpty())
        GTEST_SKIP() << "RTMP server not available: " << problem.toStdString();

    QWidget host;
    MediaPlayerController player{QUrl(rtmp.publishUrl())};
    player.view()->setParent(&host);
    PlayerProbe probe(player);
    player.prepareToPlay();
    ASSERT_TRUE(probe.waitFor(MediaPlayerNotification::IsPreparedToPlayDidChange, 1, 15000));
    ASSERT_TRUE(probe.waitForLoadState(MediaLoadState::Playable, 15000));
    EXPECT_EQ(player.naturalSize(), QSize(320, 180));
    EXPECT_TRUE(player.isPlaying());
    auto *surface = static_cast<VideoSurfaceView *>(player.view());
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface->framesShown() > 5; }, 5000));
    EXPECT_EQ(surface->currentFrame().size(), QSize(320, 180));
    EXPECT_EQ(probe.count(MediaPlayerNotification::PlaybackDidFinish), 0);
    player.stop();
}

// A server starts a new viewer's sound at once and its video at the next keyframe (one a second
// here), so where in that second a start falls decides what the open sees first. Starts at
// random times must all show a picture.
TEST(MediaRtmp, EveryStartAtARandomTimeShowsAPicture) {
    RtmpServer rtmp;
    const QString problem = rtmp.start(kClip);
    if (!problem.isEmpty())
        GTEST_SKIP() << "RTMP server not available: " << problem.toStdString();
    {
        // The feed is live once a first viewer sees a picture.
        MediaPlayerController warmUp{QUrl(rtmp.publishUrl())};
        QSignalSpy shown(&warmUp, &MediaPlayerController::firstFrameRendered);
        warmUp.prepareToPlay();
        ASSERT_TRUE(shown.wait(15000));
    }

    struct Start {
        std::unique_ptr<MediaPlayerController> player;
        QElapsedTimer since;
        qint64 picture_ms = -1;
        int error = 0;
        bool finished = false;
    };
    constexpr int kStarts = 20;
    std::vector<Start> starts(kStarts);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay_ms(0, 2500);
    QObject context;
    for (int i = 0; i < kStarts; ++i) {
        QTimer::singleShot(delay_ms(random), &context, [&, i] {
            Start &s = starts[size_t(i)];
            s.player = std::make_unique<MediaPlayerController>(QUrl(rtmp.publishUrl()));
            MediaPlayerController *player = s.player.get();
            QObject::connect(player, &MediaPlayerController::firstFrameRendered, &context, [&s, player] {
                s.picture_ms = s.since.elapsed();
                QTimer::singleShot(0, player, [player] { player->stop(); });
            });
            NotificationCenter::defaultCenter().addObserver(
                &context, MediaPlayerNotification::PlaybackDidFinish, [&s, player](const Notification &n) {
                    if (n.object != player)
                        return;
                    s.finished = true;
                    s.error = n.userInfo.value(MediaPlayerNotification::ErrorKey).toInt();
                });
            s.since.start();
            player->prepareToPlay();
        });
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(starts.begin(), starts.end(), [](const Start &s) {
                return s.picture_ms >= 0 || s.finished || (s.player && s.since.elapsed() > 10000);
            });
        },
        25000));
    for (int i = 0; i < kStarts; ++i) {
        const Start &s = starts[size_t(i)];
        EXPECT_GE(s.picture_ms, 0) << "start " << i << (s.finished ? " finished with error " : " ")
                                   << (s.finished ? std::to_string(s.error) : std::string("showed nothing"));
    }
}
