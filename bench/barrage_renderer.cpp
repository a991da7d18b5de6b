// Per-frame cost of the barrage renderer: a room full of walking comments on a landscape
// phone screen (667 x 375 points at device pixel ratio 2), 60 ticks a second. Each measured
// frame is what the display refresh pays: the clock, dispatching, track searches of the
// comments that start, every sprite's new frame, and painting the canvas. Simulated time
// runs on a manual clock (exactly 1/60 s per frame) so the load does not depend on the
// machine; the work is timed on the real clock. Figures: p50/p95/max per frame in ms.
#include "BenchSupport.h"
#include "platform/foundation/ManualClock.h"
#include "player/barrage/BarrageCanvas.h"
#include "player/barrage/BarrageSpriteView.h"
#include "player/barrage/BarrageTextRasterizer.h"
#include "player/barrage/Driftloom.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

const QStringList kPhrases = {QStringLiteral("666"),          QStringLiteral("主播太强了"),
                              QStringLiteral("这波操作可以"), QStringLiteral("哈哈哈哈哈"),
                              QStringLiteral("GG"),           QStringLiteral("前方高能"),
                              QStringLiteral("打野快来"),     QStringLiteral("稳住我们能赢"),
                              QStringLiteral("wp"),           QStringLiteral("这个英雄怎么玩"),
                              QStringLiteral("再来一局！"),   QStringLiteral("好家伙"),
                              QStringLiteral("求带上分"),     QStringLiteral("团战开了"),
                              QStringLiteral("nice"),         QStringLiteral("老铁双击")};

const QList<QColor> kColours = {Qt::white,         Qt::white,         Qt::white,         QColor("#ffd700"),
                                QColor("#ff6b6b"), QColor("#7ee8fa"), QColor("#9cff9c"), QColor("#ff9ff3")};

// A line as a room produces them: one to three phrases, sometimes a number.
QString commentText(QRandomGenerator &rng) {
    QString text = kPhrases[rng.bounded(kPhrases.size())];
    for (int extra = rng.bounded(3); extra > 0; --extra)
        text += kPhrases[rng.bounded(kPhrases.size())];
    if (rng.bounded(4) == 0)
        text += QString::number(rng.bounded(100));
    return text;
}

BarrageDescriptor comment(QRandomGenerator &rng) {
    BarrageDescriptor d(QStringLiteral("BarrageWalkTextSprite"));
    d.params().insert("text", commentText(rng));
    d.params().insert("textColor", kColours[rng.bounded(kColours.size())]);
    d.params().insert("speed", 50 + 100 * rng.generateDouble());
    d.params().insert("direction", 1);
    return d;
}

void BM_BarrageFrame(benchmark::State &state) {
    const int sprites = int(state.range(0));
    ManualClock clock;
    QRandomGenerator rng(42);
    QWidget video;
    video.resize(667, 375);
    Driftloom renderer;
    renderer.view()->setParent(&video);
    renderer.start();
    const qreal dpr = renderer.view()->devicePixelRatioF();
    QImage target(QSize(667, 375) * dpr, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(dpr);

    std::vector<double> tickMs, paintMs;
    auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        // Comments arrive between refreshes; the room stays full: those that left are
        // replaced by new ones.
        clock.advance(1.0 / 120);
        const BarrageDispatcher *d = renderer.dispatcher();
        for (qsizetype n = d->activeSprites().size() + d->waitingSprites().size(); n < sprites; ++n)
            renderer.receive(comment(rng));
        QCoreApplication::sendPostedEvents(&renderer);
        clock.advance(1.0 / 120);
        renderer.clock().update();
        const auto t1 = std::chrono::steady_clock::now();
        QPainter painter(&target);
        renderer.view()->paintSprites(painter, dpr);
        painter.end();
        const auto t2 = std::chrono::steady_clock::now();
        tickMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        paintMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    };
    // The video beneath is painted by its own view before the canvas; restoring it is not the
    // renderer's cost.
    auto backdrop = [&] { target.fill(QColor(20, 40, 60)); };
    for (int i = 0; i < 240; ++i) { // fill the screen and reach a steady state
        backdrop();
        frame();
    }

    std::vector<double> ms, cpuMs;
    tickMs.clear();
    paintMs.clear();
    for (auto _ : state) {
        backdrop();
        const double cpuBegin = bench::threadCpuMs();
        const auto begin = std::chrono::steady_clock::now();
        frame();
        const auto end = std::chrono::steady_clock::now();
        cpuMs.push_back(bench::threadCpuMs() - cpuBegin);
        const double seconds = std::chrono::duration<double>(end - begin).count();
        ms.push_back(seconds * 1e3);
        state.SetIterationTime(seconds);
    }
    state.counters["p50_ms"] = bench::quantile(ms, 0.50);
    state.counters["p95_ms"] = bench::quantile(ms, 0.95);
    state.counters["cpu_p95_ms"] = bench::quantile(cpuMs, 0.95);
    state.counters["tick_p95_ms"] = bench::quantile(tickMs, 0.95);
    state.counters["paint_p95_ms"] = bench::quantile(paintMs, 0.95);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    double pixels = 0;
    for (const auto &view : renderer.view()->spriteViews())
        pixels += double(view->image().width()) * view->image().height();
    state.counters["image_Mpx"] = pixels / 1e6;
    state.counters["on_screen"] = double(renderer.spritesNumberWithName("BarrageWalkTextSprite"));
    state.counters["dpr"] = dpr;
    state.counters["cache_MiB"] = double(renderer.imageCache().bytes()) / (1024 * 1024);
    renderer.stop();
    state.counters["cache_after_stop"] = double(renderer.imageCache().bytes());
}
BENCHMARK(BM_BarrageFrame)
    ->Arg(1000)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond);

// Drawing one new comment into its image, as an activation does on a cache miss.
void BM_RasterizeComment(benchmark::State &state) {
    QRandomGenerator rng(7);
    std::vector<double> us;
    int serial = 0;
    for (auto _ : state) {
        BarrageTextStyle style;
        style.text = commentText(rng) + QString::number(++serial); // never seen before
        style.textColor = kColours[rng.bounded(kColours.size())];
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BarrageTextRasterizer::rasterize(style, 2.0));
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - begin).count();
        us.push_back(seconds * 1e6);
        state.SetIterationTime(seconds);
    }
    state.counters["p50_us"] = bench::quantile(us, 0.50);
    state.counters["p95_us"] = bench::quantile(us, 0.95);
}
BENCHMARK(BM_RasterizeComment)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    // The phone's screen: two device pixels per point.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
