// zorv-player-example: plays a live stream in a phone-width window.
//   zorv-player-example                  the stand-in service's HLS stream (started in-process)
//   zorv-player-example --flv            its HTTP-FLV stream
//   zorv-player-example URL              any http(s), tcp or rtmp address
//   --screenshot FILE                    save the window after a second of pictures, then quit
//   --cycles N                           open to the first picture and stop, N times, then quit
//                                        (for leak checkers)
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaPlayerController.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption flvOpt("flv", "Play the stand-in service's HTTP-FLV stream.");
    QCommandLineOption shotOpt("screenshot", "Save the window to FILE after a second of pictures, then quit.",
                               "file");
    QCommandLineOption qualityOpt("quality", "Quality code of the stand-in stream (269, 258, 259, 261, 264).",
                                  "code", "261");
    QCommandLineOption cyclesOpt("cycles", "Open to the first picture and stop, N times, then quit.", "n");
    parser.addOptions({flvOpt, shotOpt, qualityOpt, cyclesOpt});
    parser.addPositionalArgument("url", "Stream address (default: the stand-in service's stream).");
    parser.process(app);

    SandboxServer sandbox;
    QUrl url(parser.positionalArguments().value(0));
    if (url.isEmpty()) {
        if (!sandbox.start()) {
            std::fprintf(stderr, "could not start the stand-in service\n");
            return 1;
        }
        const QString q = parser.value(qualityOpt);
        url = QUrl(sandbox.baseUrl() + (parser.isSet(flvOpt) ? QString("/stream/demo/%1.flv").arg(q)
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
    window.resize(375, 211);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);

    MediaPlayerController player(url);
    layout->addWidget(player.view());
    NotificationCenter::defaultCenter().addObserver(
        &window, MediaPlayerNotification::PlaybackDidFinish, [&](const Notification &n) {
            std::fprintf(stderr, "finished: reason %d error %d\n",
                         n.userInfo.value(MediaPlayerNotification::FinishReasonKey).toInt(),
                         n.userInfo.value(MediaPlayerNotification::ErrorKey).toInt());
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
    window.show();
    player.prepareToPlay();
    return app.exec();
}
