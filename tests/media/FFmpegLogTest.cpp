// FFmpeg's log on the console: what a user meets in the run of things (a live stream's cut, an
// outage of its service) in the program's words; and libvdpau, which prints its own complaint on
// standard error when the driver it picks is missing, so hardware decoding asks for VDPAU only when
// that driver, not just any, is installed.
#include "platform/media/FFmpegLog.h"
#include "ConsoleLines.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/version.h>
}

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Sets an environment variable until the end of the scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_before = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_before;
};

// An object FFmpeg logs for, named as its part of FFmpeg is ("tcp", "hls", "flv").
struct LogContext {
    explicit LogContext(const char *name) : avClass{} {
        avClass.class_name = name;
        avClass.item_name = av_default_item_name;
        avClass.version = LIBAVUTIL_VERSION_INT;
        self = &avClass;
    }
    LogContext(const LogContext &) = delete;
    LogContext &operator=(const LogContext &) = delete;
    AVClass avClass;
    const AVClass *self; // FFmpeg reads an object's class from its first member
};

} // namespace

TEST(FFmpegLog, ACutAndAnOutageAreToldInTheProgramsWordsAndOtherLinesInFFmpegs) {
    media::installFFmpegLog();
    // FFmpeg's words and ours.
    const mediatest::ConsoleLines console(
        {QStringLiteral("Stream ends prematurely"), QStringLiteral("Packet"), QStringLiteral("Connection to"),
         QStringLiteral("Failed to reload playlist"), QStringLiteral("cut after"),
         QStringLiteral("came incomplete"), QStringLiteral("could not")});
    LogContext http("http"), flv("flv"), tcp("tcp"), hls("hls");
    // An outage's lines are told once until FFmpeg connects again: this test's start is such a time.
    av_log(&tcp.self, AV_LOG_VERBOSE, "Successfully connected to 127.0.0.1 port 9\n");
    const auto say = [](LogContext &c, int level, const char *text) { av_log(&c.self, level, "%s\n", text); };

    const struct {
        const char *what;
        std::function<void()> log;
        QString console;
    } cases[] = {
        {"a live stream's cut",
         [&] {
             say(http, AV_LOG_WARNING, "Stream ends prematurely at 263763, should be 18446744073709551615");
         },
         QStringLiteral("zorv.media: the live stream's connection was cut after 263763 bytes")},
        // Said in two pieces, as the demuxer says it.
        {"the packet the cut ended within",
         [&] {
             av_log(&flv.self, AV_LOG_WARNING, "Packet corrupt (stream = %d, dts = %s)", 1, "5183");
             av_log(&flv.self, AV_LOG_WARNING, ".\n");
         },
         QStringLiteral("zorv.media: a packet of the stream came incomplete (track 1, time stamp 5183)")},
        {"a refused connection",
         [&] {
             say(tcp, AV_LOG_ERROR, "Connection to tcp://127.0.0.1:9?timeout=0 failed: Connection refused");
         },
         QStringLiteral("zorv.media: could not connect to 127.0.0.1:9 (connection refused)")},
        {"an HLS playlist that did not come again",
         [&] { say(hls, AV_LOG_WARNING, "Failed to reload playlist 0"); },
         QStringLiteral("zorv.media: could not fetch the live playlist again (playlist 0)")},
        {"a line of no such kind", [&] { say(flv, AV_LOG_ERROR, "Packet mismatch 1 12 11"); },
         QStringLiteral("zorv.ffmpeg: [flv @ %1] Packet mismatch 1 12 11")
             .arg(QStringLiteral("0x") + QString::number(quintptr(&flv.self), 16))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = console.lines().size();
        c.log();
        EXPECT_EQ(console.lines().mid(before), QStringList{c.console});
    }
}

TEST(FFmpegLog, VdpauIsAskedForOnlyWhenTheDriverLibvdpauPicksIsInstalled) {
    QTemporaryDir drivers;
    ASSERT_TRUE(drivers.isValid());
    const ScopedEnv path("VDPAU_DRIVER_PATH", QFile::encodeName(drivers.path()));
    auto install = [&](const char *file) {
        QFile f(QDir(drivers.path()).filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // Another driver is there: not the one this process would load.
    install("libvdpau_radeonsi.so.1");
    const struct {
        const char *driver;
        bool installed;
    } cases[] = {{"zorvtest", false}, {"radeonsi", true}};
    for (const auto &c : cases) {
        const ScopedEnv driver("VDPAU_DRIVER", c.driver);
        EXPECT_EQ(media::vdpauDriverInstalled(), c.installed) << c.driver;
    }
    install("libvdpau_zorvtest.so.1");
    const ScopedEnv driver("VDPAU_DRIVER", "zorvtest");
    EXPECT_TRUE(media::vdpauDriverInstalled());
}
