// Streams whose video is missing when they open: sound alone, or video that starts later (as
// an RTMP server sends it from the next keyframe). Both are made by the ffmpeg tool here, and
// each plays with and without a sound device (a fake one that drains the sound ring).
#include "TestHttpServer.h"

#include "platform/media/MediaPlayerNotifications.h"
#include "platform/media/MediaSession.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

using media::SessionEvent;
using Kind = SessionEvent::Kind;

namespace {

QString makeStream(const QTemporaryDir &dir, const QString &name, const QStringList &arguments) {
    const QString out = dir.filePath(name);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments + QStringList{out});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return out;
}

// One session with its events recorded; with sound, a timer plays the part of the device.
class SessionRun {
public:
    SessionRun(const QUrl &url, bool soundDevice) {
        media::SessionConfig config;
        config.url = url;
        config.frames = std::make_shared<media::FrameSlot>();
        if (soundDevice) {
            config.audio = {48000, 2};
            config.audioRing = std::make_shared<media::AudioRing>(config.audio.bytesPerSecond(), 0.5);
            m_ring = config.audioRing;
            QObject::connect(&m_device, &QTimer::timeout, [this] {
                QByteArray chunk(m_ring->bytesPerSecond() / 50, '\0');
                m_ring->read(chunk.data(), chunk.size());
                m_soundHeard = m_soundHeard || !std::isnan(m_ring->clock_s());
            });
            m_device.start(20);
        }
        m_session = std::make_unique<media::MediaSession>(std::move(config), [this](const SessionEvent &e) {
            std::lock_guard lock(m_mutex);
            m_events.push_back(e);
        });
        m_session->start();
    }
    ~SessionRun() {
        m_session->requestStop();
        m_session->join();
    }

    std::optional<SessionEvent> event(Kind kind) const {
        std::lock_guard lock(m_mutex);
        for (const SessionEvent &e : m_events) {
            if (e.kind == kind)
                return e;
        }
        return std::nullopt;
    }
    bool waitFor(Kind kind, int timeout_ms = 10000) const {
        return QTest::qWaitFor([&] { return event(kind).has_value(); }, timeout_ms);
    }
    bool soundHeard() const { return m_soundHeard; }

private:
    mutable std::mutex m_mutex;
    std::vector<SessionEvent> m_events;
    std::shared_ptr<media::AudioRing> m_ring;
    QTimer m_device;
    bool m_soundHeard = false;
    std::unique_ptr<media::MediaSession> m_session;
};

} // namespace

TEST(MediaLateVideo, SoundAloneAndVideoThatComesLaterPlayWhatTheyHave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2"};
    const QStringList aac{"-c:a", "aac", "-b:a", "48k"};
    // Sound only, and an FLV header that says so.
    const QString audioOnly = makeStream(dir, "audio.flv", tone + aac + QStringList{"-f", "flv"});
    // An HLS stream whose first segment has sound only: its video stream appears with the second
    // segment, after the open (the sound keeps its MPEG-TS program id).
    const QString soundSegment = makeStream(dir, "a.ts", tone + aac + QStringList{"-f", "mpegts"});
    const QString bothSegment = makeStream(
        dir, "av.ts",
        tone +
            QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=2", "-map", "0:a", "-map",
                        "1:v", "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p"} +
            aac + QStringList{"-output_ts_offset", "2", "-f", "mpegts"});
    ASSERT_FALSE(audioOnly.isEmpty());
    ASSERT_FALSE(soundSegment.isEmpty());
    ASSERT_FALSE(bothSegment.isEmpty());

    zorvtest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    files.setHandler([&](const zorvtest::TestHttpServer::Request &r) {
        zorvtest::TestHttpServer::Response resp;
        if (r.path == "/late.m3u8") {
            resp.body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                        "#EXTINF:2.0,\na.ts\n#EXTINF:2.0,\nav.ts\n#EXT-X-ENDLIST\n";
            resp.contentType = "application/vnd.apple.mpegurl";
            return resp;
        }
        QFile f(dir.filePath(r.path.mid(1)));
        if (!f.open(QIODevice::ReadOnly)) {
            resp.status = 404;
            return resp;
        }
        resp.body = f.readAll();
        resp.contentType = r.path.endsWith(".ts") ? "video/mp2t" : "video/x-flv";
        return resp;
    });

    const struct {
        const char *name;
        const char *path;
        bool soundDevice;
        bool picture;
        int error; // 0: plays
    } cases[] = {
        {"sound alone, with a sound device", "/audio.flv", true, false, 0},
        {"sound alone, no sound device", "/audio.flv", false, false, MediaError::NoVideoWithoutSoundDevice},
        {"late video, with a sound device", "/late.m3u8", true, true, 0},
        {"late video, no sound device", "/late.m3u8", false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionRun run(QUrl(files.baseUrl() + c.path), c.soundDevice);
        if (c.error != 0) {
            ASSERT_TRUE(run.waitFor(Kind::Failed));
            EXPECT_EQ(run.event(Kind::Failed)->error, c.error);
            EXPECT_FALSE(run.event(Kind::Opened).has_value());
            continue;
        }
        ASSERT_TRUE(run.waitFor(Kind::Opened));
        if (c.soundDevice) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return run.soundHeard(); }, 5000));
            // Sound alone makes the stream playable.
            if (!c.picture) {
                ASSERT_TRUE(run.waitFor(Kind::Playable));
            }
        }
        if (c.picture) {
            ASSERT_TRUE(run.waitFor(Kind::FirstFrame));
            EXPECT_EQ(run.event(Kind::FirstFrame)->naturalSize, QSize(320, 180));
        } else {
            ASSERT_TRUE(run.waitFor(Kind::Ended)); // the whole file, and no picture in it
            EXPECT_FALSE(run.event(Kind::FirstFrame).has_value());
        }
        EXPECT_FALSE(run.event(Kind::Failed).has_value());
    }
}
