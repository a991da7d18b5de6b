// Player view figures on the stand-in service's local streams, as a small program:
//   - address to first picture shown in the 375 x 211 inline view (setVideoURL -> the drawing
//     view shows a frame), live FLV and HLS runs alternated, p50 and p95;
//   - a turn to landscape with a stream playing, laid out and painted (the whole phone screen
//     grabbed);
//   - a frame of the bars' fade over the playing video with 100 comments flying (screen grabbed);
//   - one barrage line fed to the overlay (descriptor built and queued);
//   - 100 address / reset cycles: widgets, the view's delayed calls, threads and memory before
//     and after;
// each with the machine's load printed, and every failed run counted: a case with a failed run
// prints FAIL and the exit status is non-zero.
// Run: build/bench/bench_player_view [RUNS]   (offscreen where there is no display)
#include "BenchSupport.h"
#include "app/ZVBaseViewController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "platform/im/RCTextMessage.h"
#include "platform/media/VideoSurfaceView.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerView.h"
#include "player/RoomScreenState.h"
#include "player/barrage/Driftloom.h"
#include "room/ZVLivingRoomViewController.h"
#include "sandbox/SandboxServer.h"

#include "platform/foundation/DelayedCalls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::waitFor;

void report(const char *what, const std::vector<double> &v, int failures, const char *unit) {
    std::printf("%-34s p50 %8.2f %s  p95 %8.2f %s  runs %zu  failed %d\n", what, bench::Samples::pct(v, 0.5),
                unit, bench::Samples::pct(v, 0.95), unit, v.size(), failures);
}

qsizetype threadCount() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Plays a live FLV room in the inline view until its first picture is shown.
bool playUntilShown(QVPlayerView *view, const QUrl &url) {
    view->setVideoURL(url);
    return waitFor(
        [&] {
            auto *surface =
                view->player() ? dynamic_cast<VideoSurfaceView *>(view->player()->view()) : nullptr;
            return surface && surface->framesShown() > 0;
        },
        10000);
}

void printLoad() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average: %s", f.readAll().constData());
}

} // namespace

int main(int argc, char **argv) {
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    SandboxServer server;
    if (!server.start())
        return 1;
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    printLoad();

    // The room's autorotation rule, under a root screen, as a live room has it.
    auto *window = new ui::Window;
    window->setRootViewController(new ZVBaseViewController);
    window->makeKeyAndVisible();
    ZVLivingRoomViewController::installAutorotationRule();
    RoomScreenState::shared().setRoomShown(true);
    QVPlayerView *view = QVPlayerView::sharedPlayerView();

    // Address to first picture, FLV and HLS alternated.
    std::vector<double> flv, hls;
    int flvFailed = 0, hlsFailed = 0;
    for (int i = 0; i < runs * 2; ++i) {
        const bool isHls = i % 2 == 1;
        const QUrl url(server.baseUrl() + (isHls ? QStringLiteral("/stream/b%1/259/index.m3u8")
                                                 : QStringLiteral("/stream/b%1/259.flv"))
                                              .arg(i));
        ui::addSubview(window, view);
        view->setFrame(QRectF(0, 0, 375, 211));
        QElapsedTimer timer;
        timer.start();
        view->setVideoURL(url);
        const bool shown = waitFor(
            [&] {
                auto *surface =
                    view->player() ? dynamic_cast<VideoSurfaceView *>(view->player()->view()) : nullptr;
                return surface && surface->framesShown() > 0;
            },
            10000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (shown)
            (isHls ? hls : flv).push_back(ms);
        else
            ++(isHls ? hlsFailed : flvFailed);
        view->resetPlayer();
    }
    report("address to first picture, FLV", flv, flvFailed, "ms");
    report("address to first picture, HLS", hls, hlsFailed, "ms");

    // A turn to landscape, laid out and painted, with a wide stream playing (only then does the
    // room turn).
    std::vector<double> turns;
    int turnFailed = 0;
    ui::addSubview(window, view);
    view->setFrame(QRectF(0, 0, 375, 211));
    const bool playing =
        playUntilShown(view, QUrl(server.baseUrl() + QStringLiteral("/stream/bench/259.flv"))) &&
        waitFor([&] { return view->preferedFullScreenPattern() == 2; }, 5000);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
        (void)ui::Screen::mainScreen().grab();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (playing && view->currentScreenPattern() == 2)
            turns.push_back(ms);
        else
            ++turnFailed;
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        QCoreApplication::processEvents();
    }
    report("turn to landscape, painted", turns, turnFailed, "ms");

    // Frames of the bars' fade in landscape over the video, with 100 comments flying.
    QVPlayerControlView *overlay = view->controlView();
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    overlay->startDanmu();
    for (int i = 0; i < 100; ++i)
        overlay->autoSendBarrage(RCTextMessage::messageWithContent(QStringLiteral("弹幕 %1 666").arg(i)));
    waitFor([] { return false; }, 1500); // the comments take off
    std::vector<double> fadeFrames;
    int fadeFailed = playing && view->currentScreenPattern() == 2 ? 0 : 1;
    for (int fade = 0; fade < std::max(2, runs / 5); ++fade) {
        view->tapAction(3); // shows or hides the bars: a 0.5 s fade
        QElapsedTimer fadeTimer;
        fadeTimer.start();
        while (fadeTimer.elapsed() < 500) {
            QElapsedTimer timer;
            timer.start();
            (void)ui::Screen::mainScreen().grab();
            fadeFrames.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    std::printf("comments on screen: %lld\n", (long long)overlay->danmuView()->spritesNumberWithName());
    report("fade frame, video + 100 comments", fadeFrames, fadeFailed, "ms");
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    view->resetPlayer();

    // One fed line.
    overlay->startDanmu();
    std::vector<double> lines;
    for (int i = 0; i < runs * 50; ++i) {
        auto message = RCTextMessage::messageWithContent(QStringLiteral("第 %1 条弹幕").arg(i));
        QElapsedTimer timer;
        timer.start();
        overlay->autoSendBarrage(message);
        lines.push_back(double(timer.nsecsElapsed()) / 1e3);
        if (i % 50 == 49)
            QCoreApplication::processEvents();
    }
    report("one fed line", lines, 0, "us");
    overlay->stopDanmu();

    // 100 address / reset cycles leave nothing behind.
    auto census = [&](const char *when) {
        // Retired players finish going away, and the session reaper hands freed memory back to
        // the system 2 s after the last session went: counted before that, the freed pictures
        // and packets of the last cycles still show as resident.
        waitFor([] { return false; }, 3000);
        std::printf("%-6s widgets %lld, the view's delayed calls %d, threads %lld, RSS %ld KiB\n", when,
                    (long long)QApplication::allWidgets().size(), DelayedCalls::pendingCount(view),
                    (long long)threadCount(), bench::residentKb());
    };
    census("before");
    int cycleFailed = 0;
    for (int i = 0; i < 100; ++i) {
        ui::addSubview(window, view);
        view->setFrame(QRectF(0, 0, 375, 211));
        if (!playUntilShown(view, QUrl(server.baseUrl() + QStringLiteral("/stream/c%1/259.flv").arg(i))))
            ++cycleFailed;
        view->resetPlayer();
    }
    census("after");
    std::printf("cycles failed: %d\n", cycleFailed);

    bench::Goals goals;
    goals.runs("address to first picture, FLV", flvFailed, runs);
    goals.runs("address to first picture, HLS", hlsFailed, runs);
    goals.runs("turn to landscape, painted", turnFailed, runs);
    goals.runs("fade frames over a playing stream", fadeFailed, 1);
    goals.runs("100 address / reset cycles", cycleFailed, 100);
    printLoad();
    return goals.finish();
}
