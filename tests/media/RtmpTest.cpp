// Plays RTMP from a real RTMP server on loopback: nginx with its RTMP module, fed by the ffmpeg
// tool from the build-time clip. Skipped, saying why, where nginx cannot start.
#include "PlayerProbe.h"

#include "platform/media/VideoSurfaceView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

const char *const kRtmpModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool listening(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

class RtmpServer {
public:
    // Returns an empty text when running, else why not.
    QString start() {
        const QString nginx = QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"});
        if (nginx.isEmpty())
            return "nginx is not installed";
        if (!QFile::exists(kRtmpModule))
            return QString("the nginx RTMP module is not installed (%1)").arg(kRtmpModule);
        if (!m_dir.isValid())
            return "no temporary folder";
        m_port = freePort();
        QFile conf(m_dir.filePath("nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return "cannot write the nginx configuration";
        conf.write(QString("load_module %1;\n"
                           "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                           "pid %2/nginx.pid;\nerror_log %2/error.log warn;\n"
                           "events { worker_connections 64; }\n"
                           "rtmp { server { listen 127.0.0.1:%3; application live { live on; wait_key on; "
                           "wait_video on; } } }\n")
                       .arg(kRtmpModule, m_dir.path())
                       .arg(m_port)
                       .toUtf8());
        conf.close();
        m_nginx.start(nginx, {"-p", m_dir.path(), "-e", m_dir.filePath("error.log"), "-c",
                              m_dir.filePath("nginx.conf")});
        if (!m_nginx.waitForStarted(5000))
            return "nginx did not start: " + m_nginx.errorString();
        if (!QTest::qWaitFor([&] { return listening(m_port) || m_nginx.state() == QProcess::NotRunning; },
                             5000) ||
            m_nginx.state() == QProcess::NotRunning) {
            QFile log(m_dir.filePath("error.log"));
            log.open(QIODevice::ReadOnly);
            return "nginx did not listen: " +
                   QString::fromUtf8(log.readAll() + m_nginx.readAllStandardError()).trimmed();
        }
        m_feed.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i",
                                QStringLiteral(ZORV_STREAM_DIR "/259/clip.flv"), "-c", "copy", "-f", "flv",
                                publishUrl()});
        if (!m_feed.waitForStarted(5000))
            return "the ffmpeg tool did not start";
        return {};
    }

    ~RtmpServer() {
        for (QProcess *p : {&m_feed, &m_nginx}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QString publishUrl() const { return QString("rtmp://127.0.0.1:%1/live/room1").arg(m_port); }

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_nginx;
    QProcess m_feed;
};

} // namespace

TEST(MediaRtmp, PlaysALiveStreamFromAnRtmpServer) {
    RtmpServer rtmp;
    const QString problem = rtmp.start();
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
