// zorv-player-example: plays a live stream in a phone-width window.
//   zorv-player-example                  the stand-in service's HLS stream (zorv-sandbox, started
//                                        beside it, fresh, in a folder of its own)
//   zorv-player-example --flv            its HTTP-FLV stream
//   zorv-player-example URL              any http(s), tcp or rtmp address
//   --screenshot FILE                    save the window after a second of pictures, then quit
//   --cycles N                           open to the first picture and stop, N times, then quit
//                                        (for leak checkers)
//   --size WxH                           the window's size (default 375x211, the inline player)
//   --print-first-picture                print "first picture shown" on standard output once the
//                                        first decoded picture has been painted (benchmarks time
//                                        the process from its start to that line)
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaPlayerController.h"
#include "platform/media/VideoSurfaceView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Prints one line after the drawing view's first paint that shows a picture.
class FirstPicturePrinter : public QObject {
public:
    FirstPicturePrinter(QWidget *view, const QElapsedTimer &sinceMain)
        : m_view(view), m_sinceMain(sinceMain) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_view && event->type() == QEvent::Paint &&
            !static_cast<VideoSurfaceView *>(m_view)->currentFrame().isNull()) {
            m_view->removeEventFilter(this);
            // Queued, so the line comes once the painted picture has been flushed to the window.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("first picture shown %.1f ms after main\n",
                                double(m_sinceMain.nsecsElapsed()) / 1e6);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_view;
    const QElapsedTimer &m_sinceMain;
};

} // namespace

int main(int argc, char **argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption flvOpt("flv", "Play the stand-in service's HTTP-FLV stream.");
    QCommandLineOption shotOpt("screenshot", "Save the window to FILE after a second of pictures, then quit.",
                               "file");
    QCommandLineOption qualityOpt("quality", "Quality code of the stand-in stream (269, 258, 259, 261, 264).",
                                  "code", "261");
    QCommandLineOption cyclesOpt("cycles", "Open to the first picture and stop, N times, then quit.", "n");
    QCommandLineOption firstPictureOpt("print-first-picture",
                                       "Print a line once the first decoded picture has been painted.");
    QCommandLineOption sizeOpt("size", "The window's size (default 375x211, the inline player).", "WxH",
                               "375x211");
    parser.addOptions({flvOpt, shotOpt, qualityOpt, cyclesOpt, firstPictureOpt, sizeOpt});
    parser.addPositionalArgument("url", "Stream address (default: the stand-in service's stream).");
    parser.process(app);

    // The stand-in service runs as a program of its own, started only when no address is given:
    // a player given an address loads nothing of it.
    QTemporaryDir sandboxData;
    QProcess sandbox;
    const auto stopSandbox = qScopeGuard([&sandbox] {
        if (sandbox.state() != QProcess::NotRunning) {
            sandbox.terminate();
            sandbox.waitForFinished(5000);
        }
    });
    QUrl url(parser.positionalArguments().value(0));
    if (url.isEmpty()) {
        sandbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sandbox.start(QCoreApplication::applicationDirPath() + "/zorv-sandbox",
                      {"--fresh", "--data", sandboxData.path()});
        QByteArray line;
        while (!line.contains('\n') && sandbox.waitForReadyRead(10000))
            line += sandbox.readAllStandardOutput();
        const int port = QJsonDocument::fromJson(line).object().value("http").toInt();
        if (port <= 0) {
            std::fprintf(stderr, "could not start the stand-in service\n");
            return 1;
        }
        const QString base = QString("http://127.0.0.1:%1").arg(port);
        const QString q = parser.value(qualityOpt);
        url = QUrl(base + (parser.isSet(flvOpt) ? QString("/stream/demo/%1.flv").arg(q)
                                                : QString("/stream/demo/%1/index.m3u8").arg(q)));
    }

    if (parser.isSet(cyclesOpt)) {
        const int cycles = parser.value(cyclesOpt).toInt();
        int shown = 0;
        for (int i = 0; i < cycles; ++i) {
            MediaPlayerController player(url);
            QEventLoop loop;
            QObject::connect(&player, &MediaPlayerController::firstFrameRendered, &loop, [&] {
                ++shown;
                loop.quit();
            });
            // Every fifth cycle stops while the stream is still opening.
            QTimer::singleShot(i % 5 == 0 ? 0 : 10000, &loop, &QEventLoop::quit);
            player.prepareToPlay();
            loop.exec();
            player.stop();
        }
        std::printf("%d cycles, %d first pictures\n", cycles, shown);
        return 0;
    }

    QWidget window;
    window.setWindowTitle(url.toString());
    const QStringList size = parser.value(sizeOpt).split('x');
    window.resize(std::max(1, size.value(0).toInt()), std::max(1, size.value(1).toInt()));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);

    MediaPlayerController player(url);
    layout->addWidget(player.view());
    std::unique_ptr<FirstPicturePrinter> firstPicture;
    if (parser.isSet(firstPictureOpt))
        firstPicture = std::make_unique<FirstPicturePrinter>(player.view(), sinceMain);
    NotificationCenter::defaultCenter().addObserver(
        &window, MediaPlayerNotification::PlaybackDidFinish, [&](const Notification &n) {
            const int error = n.userInfo.value(MediaPlayerNotification::ErrorKey).toInt();
            std::fprintf(stderr, "finished: reason %d error %d%s\n",
                         n.userInfo.value(MediaPlayerNotification::FinishReasonKey).toInt(), error,
                         error == MediaError::NoVideoWithoutSoundDevice
                             ? " (the stream has sound only, and there is no sound device)"
                             : "");
            app.exit(2);
        });
    if (parser.isSet(shotOpt)) {
        const QString file = parser.value(shotOpt);
        QObject::connect(&player, &MediaPlayerController::firstFrameRendered, &window, [&window, file] {
            QTimer::singleShot(1000, &window, [&window, file] {
                const bool saved = window.grab().save(file);
                QApplication::exit(saved ? 0 : 3);
            });
        });
    }
    // The stream opens while the window is being shown.
    player.prepareToPlay();
    window.show();
    return app.exec();
}
