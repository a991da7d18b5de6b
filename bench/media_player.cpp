// Live-stream player figures on the stand-in service's local streams:
//   - time to first frame (prepare -> first decoded picture shown) over 20 opens of the live FLV
//     and HLS (MPEG-TS) streams, p50 and p95, printed beside ffplay's on the same stream;
//   - how long stop() takes while a read is blocked on a silent server;
//   - open/stop cycles (run this one under valgrind or an ASan build for leaks).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_media_player
#include "platform/media/MediaPlayerController.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

SandboxServer *g_server = nullptr;
std::map<std::string, std::vector<double>> g_samples_ms; // per benchmark name

QUrl streamUrl(const char *path) {
    return QUrl(g_server->baseUrl() + QString::fromLatin1(path));
}

// Opens url and waits for its first picture; returns milliseconds, or -1 on time-out.
double firstFrame_ms(const QUrl &url) {
    MediaPlayerController player(url);
    QEventLoop loop;
    QObject::connect(&player, &MediaPlayerController::firstFrameRendered, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    player.prepareToPlay();
    bool shown = false;
    QObject::connect(&player, &MediaPlayerController::firstFrameRendered, [&] { shown = true; });
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    player.stop();
    return shown ? ms : -1;
}

void BM_FirstFrame(benchmark::State &state, const char *key, const char *path) {
    auto &samples = g_samples_ms[key];
    for (auto _ : state) {
        const double ms = firstFrame_ms(streamUrl(path));
        if (ms < 0) {
            state.SkipWithError("no first frame");
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK_CAPTURE(BM_FirstFrame, flv, "first frame flv", "/stream/bench/259.flv")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, hls_ts, "first frame hls_ts", "/stream/bench/259/index.m3u8")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// stop() while the demuxer waits on a server that accepted the connection and says nothing.
void BM_StopDuringBlockedRead(benchmark::State &state) {
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections())
            held.emplace_back(silent.nextPendingConnection());
    });
    auto &samples = g_samples_ms["stop during blocked read"];
    for (auto _ : state) {
        MediaPlayerController player(
            QUrl(QStringLiteral("http://127.0.0.1:%1/live.flv").arg(silent.serverPort())));
        const size_t before = held.size();
        player.prepareToPlay();
        QElapsedTimer wait;
        wait.start();
        while (held.size() == before && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer timer;
        timer.start();
        player.stop();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StopDuringBlockedRead)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Open, play a little, stop: 100 cycles, for a leak checker.
void BM_OpenStopCycles(benchmark::State &state) {
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            MediaPlayerController player(
                streamUrl(i % 2 ? "/stream/cycle/269.flv" : "/stream/cycle/269/index.m3u8"));
            QEventLoop loop;
            QObject::connect(&player, &MediaPlayerController::firstFrameRendered, &loop, &QEventLoop::quit);
            QTimer::singleShot(i % 5 == 0 ? 0 : 10000, &loop, &QEventLoop::quit); // some stop mid-open
            player.prepareToPlay();
            loop.exec();
            player.stop();
        }
    }
}
BENCHMARK(BM_OpenStopCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// ffplay on the same stream, with its default open settings: from its process start to the
// first decoded picture, which its showinfo filter reports (it includes starting the process, so
// it favours us by a few milliseconds).
std::vector<double> ffplayRuns_ms(const QUrl &url, int runs) {
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        QProcess ffplay;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SDL_VIDEODRIVER", "dummy");
        env.insert("SDL_AUDIODRIVER", "dummy");
        ffplay.setProcessEnvironment(env);
        QEventLoop loop;
        QByteArray err;
        bool seen = false;
        QObject::connect(&ffplay, &QProcess::readyReadStandardError, [&] {
            err += ffplay.readAllStandardError();
            if (!seen && err.contains("n:   0")) {
                seen = true;
                loop.quit();
            }
        });
        QObject::connect(&ffplay, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        ffplay.start("ffplay", {"-hide_banner", "-nostats", "-loglevel", "info", "-an", "-vf", "showinfo",
                                url.toString()});
        loop.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        ffplay.kill();
        ffplay.waitForFinished(5000);
        if (!seen)
            return {};
        out.push_back(ms);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SandboxServer server;
    if (!server.start()) {
        std::fprintf(stderr, "could not start the stand-in service\n");
        return 1;
    }
    g_server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-40s %10s %10s\n", "figure", "p50 ms", "p95 ms");
    for (const auto &[name, samples] : g_samples_ms)
        std::printf("%-40s %10.3f %10.3f\n", name.c_str(), percentile(samples, 0.5),
                    percentile(samples, 0.95));

    const struct {
        const char *label;
        const char *bench;
        const char *path;
    } compare[] = {{"flv", "first frame flv", "/stream/bench/259.flv"},
                   {"hls_ts", "first frame hls_ts", "/stream/bench/259/index.m3u8"}};
    for (const auto &c : compare) {
        const auto it = g_samples_ms.find(c.bench);
        if (it == g_samples_ms.end() || it->second.empty())
            continue;
        const std::vector<double> ffplay = ffplayRuns_ms(streamUrl(c.path), 20);
        if (ffplay.empty()) {
            std::printf("%s: ffplay did not run\n", c.label);
            continue;
        }
        const double ours = percentile(it->second, 0.5);
        const double theirs = percentile(ffplay, 0.5);
        std::printf("%s first frame: ours p50 %.1f ms p95 %.1f ms | ffplay run p50 %.1f ms p95 %.1f ms | "
                    "ratio %.2f\n",
                    c.label, ours, percentile(it->second, 0.95), theirs, percentile(ffplay, 0.95),
                    ours / theirs);
    }
    return 0;
}
