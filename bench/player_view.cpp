// Player view figures on the stand-in service's local streams, as a small program:
//   - address to first picture shown in the 375 x 211 inline view (setVideoURL -> the drawing
//     view shows a frame), live FLV and HLS runs alternated, p50 and p95;
//   - a turn to landscape, laid out and painted (the whole phone screen grabbed);
//   - one barrage line fed to the overlay (descriptor built and queued);
// each with the machine's load printed, and every failed run counted.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_player_view [RUNS]
#include "app/net/ZVHTTPAPIManager.h"
#include "platform/im/RCTextMessage.h"
#include "platform/media/VideoSurfaceView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerView.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void report(const char *what, const std::vector<double> &v, int failures, const char *unit) {
    std::printf("%-34s p50 %8.2f %s  p95 %8.2f %s  runs %zu  failed %d\n", what, percentile(v, 0.5), unit,
                percentile(v, 0.95), unit, v.size(), failures);
}

// Runs the event loop until `done` or the time-out.
template <class F> bool waitFor(F done, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

void printLoad() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average: %s", f.readAll().constData());
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    SandboxServer server;
    if (!server.start())
        return 1;
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    printLoad();

    auto *window = new ui::Window;
    window->makeKeyAndVisible();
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

    // A turn to landscape, laid out and painted.
    std::vector<double> turns;
    ui::addSubview(window, view);
    view->setFrame(QRectF(0, 0, 375, 211));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
        (void)ui::Screen::mainScreen().grab();
        turns.push_back(double(timer.nsecsElapsed()) / 1e6);
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        QCoreApplication::processEvents();
    }
    report("turn to landscape, painted", turns, 0, "ms");

    // One fed line.
    QVPlayerControlView *overlay = view->controlView();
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
    printLoad();
    return 0;
}
