// Live-stream player figures.
//
// Whole process, like for like: every side is a new process started from exec and timed to its
// first decoded picture shown (ours: zorv-player-example --print-first-picture, after the
// picture is painted and flushed; mpv: its "first video frame shown"; ffplay and ffmpeg: the
// first picture out of the decoder, through the showinfo filter, since they report nothing at
// display). All sides play the same live stream, one after another in turns whose first side
// rotates, video only (this machine may have no sound device), under one private X server when
// Xvfb is installed. Streams: the stand-in service's live FLV and HLS, and RTMP from nginx with
// its RTMP module fed a 720p clip with a keyframe a second (skipped, saying why, without it);
// RTMP runs start after a random wait so that they fall anywhere between keyframes. Failed
// starts are counted and stay in the figures as never-shown (a p95 past the time-out prints
// as "fail").
//
// In process (labelled so): prepareToPlay -> first picture in a warm process with the stand-in
// in it; how long stop() blocks during a blocked read, and how long until that read has ended
// and the session's threads are gone; open/stop cycles (for leak checkers).
//
// Then 720p over RTMP: our resident memory from 5 s to the end of a 60 s run, and CPU time per
// second of playing for ours and mpv on the same stream.
//
// mpv is not a dependency of the build or the tests; for this comparison install it with
// `apt-get install mpv` (the benchmark skips that side without it).
//
// Run: build/bench/bench_media_player [--rounds N] [--rtmp-rounds N] [--memory-seconds S]
//      (Google Benchmark's own flags also apply to the in-process part)
#include "platform/media/MediaPlayerController.h"
#include "sandbox/SandboxServer.h"
#include "tests/media/RtmpServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

SandboxServer *g_server = nullptr;
std::map<std::string, std::vector<double>> g_samples_ms; // in-process figures, per name

QUrl streamUrl(const char *path) {
    return QUrl(g_server->baseUrl() + QString::fromLatin1(path));
}

QString load() {
    QFile f("/proc/loadavg");
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

int threadCount() {
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// ---- in process

// Opens url and waits for its first picture; returns milliseconds, or -1 on time-out.
double firstFrame_ms(const QUrl &url) {
    MediaPlayerController player(url);
    QEventLoop loop;
    bool shown = false;
    QObject::connect(&player, &MediaPlayerController::firstFrameRendered, &loop, [&] {
        shown = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    player.prepareToPlay();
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
BENCHMARK_CAPTURE(BM_FirstFrame, flv, "in-process first frame flv (warm, from prepareToPlay)",
                  "/stream/bench/259.flv")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, hls_ts, "in-process first frame hls (warm, from prepareToPlay)",
                  "/stream/bench/259/index.m3u8")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// stop() while the demuxer waits on a server that accepted the connection and says nothing:
// how long the call blocks, and how long until the read has ended and the threads are joined.
void BM_StopDuringBlockedRead(benchmark::State &state) {
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections())
            held.emplace_back(silent.nextPendingConnection());
    });
    auto &call = g_samples_ms["in-process stop() call during a blocked read"];
    auto &joined = g_samples_ms["in-process stop -> read ended, threads joined"];
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/live.flv").arg(silent.serverPort()));
    {
        // The first session starts the thread that joins retired sessions: keep it out of the count.
        MediaPlayerController warmUp(url);
        warmUp.prepareToPlay();
        warmUp.stop();
    }
    for (auto _ : state) {
        QThread::msleep(50);
        const int threadsBefore = threadCount();
        MediaPlayerController player(url);
        const size_t before = held.size();
        player.prepareToPlay();
        QElapsedTimer wait;
        wait.start();
        while (held.size() == before && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer timer;
        timer.start();
        player.stop();
        const double call_ms = double(timer.nsecsElapsed()) / 1e6;
        while (threadCount() > threadsBefore && timer.elapsed() < 5000)
            QThread::usleep(50);
        call.push_back(call_ms);
        joined.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(call_ms / 1000.0);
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

// ---- whole process

constexpr int kStartTimeout_ms = 10000;

struct Side {
    QString name;
    QString program;
    std::function<QStringList(const QString &url)> arguments;
    QByteArray marker; // on standard output or error once the first picture is there
};

QProcessEnvironment childEnvironment(const QString &display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_VIDEODRIVER", "dummy");
    } else {
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
    }
    env.insert("SDL_AUDIODRIVER", "dummy");
    return env;
}

std::vector<Side> sides(const QString &display) {
    const QString ours = QCoreApplication::applicationDirPath() + "/../zorv-player-example";
    std::vector<Side> all{
        {"ours", ours,
         [](const QString &url) {
             return QStringList{"--print-first-picture", url};
         },
         "first picture shown"},
        {"ffplay", "ffplay",
         [](const QString &url) {
             return QStringList{"-hide_banner", "-nostats", "-loglevel", "info",
                                "-an",          "-vf",      "showinfo",  url};
         },
         "n:   0"},
        {"ffmpeg", "ffmpeg",
         [](const QString &url) {
             return QStringList{"-hide_banner", "-nostats", "-loglevel", "info", "-i",   url,
                                "-an",          "-vf",      "showinfo",  "-f",   "null", "-"};
         },
         "n:   0"},
        {"mpv", "mpv",
         [display](const QString &url) {
             return QStringList{"--no-config", "--aid=no", display.isEmpty() ? "--vo=null" : "--vo=x11",
                                "--msg-level=all=no,cplayer=v", url};
         },
         "first video frame after restart shown"},
    };
    std::vector<Side> present;
    for (Side &s : all) {
        if (QFile::exists(s.program) || !QStandardPaths::findExecutable(s.program).isEmpty())
            present.push_back(std::move(s));
        else
            std::printf("  %s is not installed: its side is skipped%s\n", qPrintable(s.name),
                        s.name == "mpv" ? " (apt-get install mpv)" : "");
    }
    return present;
}

// One start: milliseconds from exec to the marker, or -1 when it never came.
double wholeProcess_ms(const Side &side, const QString &url, const QProcessEnvironment &env) {
    QProcess process;
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QByteArray out;
    bool seen = false;
    auto check = [&] {
        out += process.readAllStandardOutput() + process.readAllStandardError();
        if (!seen && out.contains(side.marker)) {
            seen = true;
            loop.quit();
        }
        if (out.size() > (1 << 20))
            out = out.right(4096);
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, check);
    QObject::connect(&process, &QProcess::readyReadStandardError, check);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStartTimeout_ms, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    process.start(side.program, side.arguments(url));
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.kill();
    process.waitForFinished(5000);
    return seen ? ms : -1;
}

struct Figures {
    std::vector<double> all_ms; // failures as infinity
    int fails = 0;
};

void printFigures(const char *stream, const std::vector<Side> &players, std::map<QString, Figures> &figures) {
    const double ours = percentile(figures["ours"].all_ms, 0.5);
    for (const Side &s : players) {
        const Figures &f = figures[s.name];
        const double p50 = percentile(f.all_ms, 0.5);
        const double p95 = percentile(f.all_ms, 0.95);
        auto text = [](double ms) { return std::isinf(ms) ? QString("fail") : QString::number(ms, 'f', 0); };
        std::printf("  %-6s %-7s runs %3zu  failed %3d  p50 %6s ms  p95 %6s ms", stream, qPrintable(s.name),
                    f.all_ms.size(), f.fails, qPrintable(text(p50)), qPrintable(text(p95)));
        if (s.name != "ours" && !std::isinf(p50) && !std::isinf(ours))
            std::printf("  ours/this %.2f", ours / p50);
        std::printf("\n");
    }
}

// Runs every side `rounds` times on url, alternating, the first side rotating each round.
void compare(const char *stream, const QString &url, int rounds, bool randomStart,
             const std::vector<Side> &players, const QProcessEnvironment &env) {
    std::printf("\n%s: %s, %d rounds, load %s\n", stream, qPrintable(url), rounds, qPrintable(load()));
    std::fflush(stdout);
    std::map<QString, Figures> figures;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> wait_ms(0, 1000);
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < players.size(); ++k) {
            const Side &side = players[(size_t(round) + k) % players.size()];
            if (randomStart)
                QThread::msleep(ulong(wait_ms(random)));
            const double ms = wholeProcess_ms(side, url, env);
            Figures &f = figures[side.name];
            f.all_ms.push_back(ms < 0 ? INFINITY : ms);
            if (ms < 0)
                ++f.fails;
        }
    }
    printFigures(stream, players, figures);
    std::printf("  load %s\n", qPrintable(load()));
}

// ---- memory and CPU while playing

struct ProcessUse {
    qint64 rss_bytes = 0;
    double cpu_s = 0;
};

ProcessUse use(qint64 pid) {
    ProcessUse u;
    QFile statm(QString("/proc/%1/statm").arg(pid));
    if (statm.open(QIODevice::ReadOnly))
        u.rss_bytes = statm.readAll().split(' ').value(1).toLongLong() * 4096;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
        // After the name: state is field 3, utime 14, stime 15 (counted from 1).
        u.cpu_s = double(f.value(11).toLongLong() + f.value(12).toLongLong()) / 100.0;
    }
    return u;
}

void playFor(const Side &side, const QString &url, const QProcessEnvironment &env, int seconds) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(side.program, side.arguments(url));
    if (!process.waitForStarted(5000)) {
        std::printf("  %s did not start\n", qPrintable(side.name));
        return;
    }
    QThread::sleep(5);
    const ProcessUse start = use(process.processId());
    QElapsedTimer timer;
    timer.start();
    std::vector<double> rss_mb;
    while (timer.elapsed() < qint64(seconds - 5) * 1000 && process.state() == QProcess::Running) {
        QThread::sleep(1);
        rss_mb.push_back(double(use(process.processId()).rss_bytes) / 1048576.0);
    }
    const ProcessUse end = use(process.processId());
    const double wall_s = double(timer.nsecsElapsed()) / 1e9;
    const bool ran = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(5000);
    if (!ran) {
        std::printf("  %-7s ended before the %d s were up\n", qPrintable(side.name), seconds);
        return;
    }
    std::printf(
        "  %-7s %2d s  CPU %5.1f %% of one core  resident %.1f MB at 5 s, %.1f MB at %d s (%+.2f MB), max "
        "%.1f MB\n",
        qPrintable(side.name), seconds, 100.0 * (end.cpu_s - start.cpu_s) / wall_s,
        double(start.rss_bytes) / 1048576.0, double(end.rss_bytes) / 1048576.0, seconds,
        double(end.rss_bytes - start.rss_bytes) / 1048576.0,
        rss_mb.empty() ? 0.0 : *std::max_element(rss_mb.begin(), rss_mb.end()));
}

int option(int argc, char **argv, const char *name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = option(argc, argv, "--rounds", 20);
    const int rtmpRounds = option(argc, argv, "--rtmp-rounds", 50);
    const int memorySeconds = option(argc, argv, "--memory-seconds", 60);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SandboxServer server;
    if (!server.start()) {
        std::fprintf(stderr, "could not start the stand-in service\n");
        return 1;
    }
    g_server = &server;
    std::vector<char *> benchArgs;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && (qstrcmp(argv[i], "--rounds") == 0 || qstrcmp(argv[i], "--rtmp-rounds") == 0 ||
                      qstrcmp(argv[i], "--memory-seconds") == 0)) {
            ++i;
            continue;
        }
        benchArgs.push_back(argv[i]);
    }
    int benchArgc = int(benchArgs.size());
    std::printf("load average %s\n", qPrintable(load()));
    benchmark::Initialize(&benchArgc, benchArgs.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nIn process (not comparable with the whole-process figures below):\n");
    std::printf("  %-56s %10s %10s\n", "figure", "p50 ms", "p95 ms");
    for (const auto &[name, samples] : g_samples_ms)
        std::printf("  %-56s %10.3f %10.3f\n", name.c_str(), percentile(samples, 0.5),
                    percentile(samples, 0.95));

    // One private X server for every side, so each shows its pictures on a display.
    QString display;
    QProcess xvfb;
    if (!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        // Xvfb picks a free display and writes its number once it accepts clients.
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        RtmpServer::waitFor(
            [&] {
                number += xvfb.readAllStandardOutput();
                return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
            },
            10000);
        if (number.contains('\n'))
            display = ":" + QString::fromLatin1(number.trimmed());
    }
    std::printf("\nWhole process, exec -> first picture shown (%s):\n",
                display.isEmpty() ? "no X server: offscreen and null outputs" : "on a private X server");
    const QProcessEnvironment env = childEnvironment(display);
    const std::vector<Side> players = sides(display);
    compare("flv", server.baseUrl() + "/stream/bench/259.flv", rounds, false, players, env);
    compare("hls", server.baseUrl() + "/stream/bench/259/index.m3u8", rounds, false, players, env);

    QTemporaryDir dir;
    const QString clip = dir.filePath("720p.flv");
    QProcess make;
    make.start("ffmpeg", {"-hide_banner",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=size=1280x720:rate=25",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=44100",
                          "-t",
                          "6",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "veryfast",
                          "-tune",
                          "zerolatency",
                          "-g",
                          "25",
                          "-keyint_min",
                          "25",
                          "-sc_threshold",
                          "0",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-b:a",
                          "64k",
                          "-f",
                          "flv",
                          clip});
    make.waitForFinished(120000);
    RtmpServer rtmp;
    const QString problem =
        make.exitCode() == 0 ? rtmp.start(clip) : QString("the ffmpeg tool could not make the clip");
    if (!problem.isEmpty()) {
        std::printf("\nrtmp: skipped: %s\n", qPrintable(problem));
    } else {
        // Let the feed reach the server before the first viewer.
        RtmpServer::waitFor([] { return false; }, 1500);
        compare("rtmp", rtmp.publishUrl(), rtmpRounds, true, players, env);
        std::printf("\n720p over RTMP, playing (load %s):\n", qPrintable(load()));
        for (const Side &s : players) {
            if (s.name == "ours")
                playFor(s, rtmp.publishUrl(), env, memorySeconds);
            else if (s.name == "mpv")
                playFor(s, rtmp.publishUrl(), env, 20);
        }
        std::printf("  load %s\n", qPrintable(load()));
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return 0;
}
