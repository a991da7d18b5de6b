#pragma once

// nginx with its RTMP module on loopback, fed in a loop by the ffmpeg tool from a clip: a real
// RTMP server for the player's test and benchmark. Like most live servers it sends a new viewer
// sound at once and video from the next keyframe. start() says why when it cannot run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>

class RtmpServer {
public:
    static constexpr const char *kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

    // Returns an empty text when the server runs and is fed, else why not.
    QString start(const QString &clip) {
        const QString nginx = QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"});
        if (nginx.isEmpty())
            return "nginx is not installed";
        if (!QFile::exists(kModule))
            return QString("the nginx RTMP module is not installed (%1)").arg(kModule);
        if (!m_dir.isValid())
            return "no temporary folder";
        m_port = freePort();
        QFile conf(m_dir.filePath("nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return "cannot write the nginx configuration";
        conf.write(
            QString("load_module %1;\n"
                    "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                    "pid %2/nginx.pid;\nerror_log %2/error.log warn;\n"
                    "events { worker_connections 256; }\n"
                    "rtmp { server { listen 127.0.0.1:%3; application live { live on; wait_key on; } } "
                    "}\n")
                .arg(kModule, m_dir.path())
                .arg(m_port)
                .toUtf8());
        conf.close();
        m_nginx.start(nginx, {"-p", m_dir.path(), "-e", m_dir.filePath("error.log"), "-c",
                              m_dir.filePath("nginx.conf")});
        if (!m_nginx.waitForStarted(5000))
            return "nginx did not start: " + m_nginx.errorString();
        if (!waitFor([&] { return listening(m_port) || m_nginx.state() == QProcess::NotRunning; }, 5000) ||
            m_nginx.state() == QProcess::NotRunning) {
            QFile log(m_dir.filePath("error.log"));
            log.open(QIODevice::ReadOnly);
            return "nginx did not listen: " +
                   QString::fromUtf8(log.readAll() + m_nginx.readAllStandardError()).trimmed();
        }
        m_feed.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", clip,
                                "-c", "copy", "-f", "flv", publishUrl()});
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

    // Runs the event loop until done() or the time is up.
    static bool waitFor(const std::function<bool()> &done, int timeout_ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeout_ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

private:
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static bool listening(quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    }

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_nginx;
    QProcess m_feed;
};
