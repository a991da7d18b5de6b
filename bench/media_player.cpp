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
// RTMP runs start after a random wait of up to a second, so that they fall anywhere in the
// keyframe cycle rather than lock to it (the seed is printed; --seed N repeats the waits). Failed
// starts are counted and stay in the figures as never-shown (a p95 past the time-out prints
// as "fail").
//
// In process (labelled so): prepareToPlay -> first picture in a warm process with the stand-in
// in it; how long stop() blocks during a blocked read, and how long until that read has ended
// and the session's threads are gone; open/stop cycles (for leak checkers).
//
// Then playing, like for like: ours, mpv and ffplay in turns (the first side rotating each round),
// each a window of the same size on the same private X server, for the same time, with sound
// handled alike (without a sound device ours plays video only, so mpv gets --aid=no and ffplay
// -an). Cases: 720p25 and 1080p30 over RTMP, each at 375x211 (the inline player) and 667x375
// (full screen). Every side draws in software (mpv --vo=x11; ffplay with SDL's software
// renderer), as ours does. CPU is the process's CPU time from 5 s to the end of the run over the
// wall time, in % of one core; the goal compares ours with mpv's median in the same run. Then
// ours alone plays 720p for --memory-seconds (600 by default) and its resident memory from 10 s
// to the end is the memory goal. Each goal prints PASS or FAIL; the machine's load (uptime) is
// printed before and after each part. Failed runs are counted, never dropped silently: an
// in-process case that failed, a part that could not run (no RTMP server, no X server) and a goal
// that failed each print FAIL, and the exit status is then non-zero.
//
// mpv is not a dependency of the build or the tests; for this comparison install it with
// `apt-get install mpv` (the benchmark skips that side without it).
//
// The HLS first picture has its floors beside it in the same turns: a bare Qt window's first
// frame, a program that only links FFmpeg's libraries, and the bare window linked to FFmpeg's
// libraries too, the floor of any player of a Qt window over FFmpeg (bench/anchors), and with
// --before PROGRAM another build of the example player.
//
// Over a slow link (--only slow, --slow-rounds N, 4 by default): room 10002's HLS and FLV with
// every answer held 400 ms and then let out at 60 KB/s by the stand-in, ours beside the ffmpeg
// tool (and mpv) on the same addresses, in turns; ours at most 1.0x ffmpeg's first picture.
//
// Run: build/bench/bench_media_player [--rounds N] [--rtmp-rounds N] [--play-rounds N]
//      [--play-seconds S] [--play-cases A,B|all] [--memory-seconds S] [--room-seconds S]
//      [--room-rounds N] [--room-cases A,B] [--reward-seconds S] [--reward-rounds N]
//      [--reward-lines N] [--client PROGRAM] [--before PROGRAM] [--seed N] [--slow-rounds N]
//      [--busy N] [--only startup,play,memory,room,starved,stalled,reward,slow]
//      (room, starved, stalled and reward: media_player/room_visit.h; --busy N runs them beside N spinning
//      processes).
//      The default run is short (under two minutes): the first pictures only (--only startup), 4 rounds of
//      FLV and HLS and 3 of RTMP. --only play plays each case once for 20 s; the long form is --rounds 20
//      --rtmp-rounds 50 --play-rounds 3 --play-seconds 30 --only startup,play,memory,room (--memory-seconds
//      600, --room-seconds 600 for the ten minutes). (Google Benchmark's own flags also apply to the
//      in-process part, run with "startup")
#include "platform/media/MediaPlayerController.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"
#include "tests/media/RtmpServer.h"

#include "BenchSupport.h"
#include "media_player/room_visit.h"
#include "platform/media/AudioOutput.h"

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
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

SandboxServer *g_server = nullptr;
std::map<std::string, std::vector<double>> g_samples_ms; // in-process figures, per name
bench::Goals g_goals;

QUrl streamUrl(const char *path) {
    return QUrl(g_server->baseUrl() + QString::fromLatin1(path));
}

int threadCount() {
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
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
// Over a slow link every side takes longer; a start that takes this long is a failed one.
constexpr int kSlowStartTimeout_ms = 30000;

struct Side {
    QString name;
    QString program;
    std::function<QStringList(const QString &url)> arguments;
    QByteArray marker; // on standard output or error once the first picture is there
    // Arguments for playing in a window of `size`, quietly; none for a side that shows nothing.
    std::function<QStringList(const QString &url, QSize size, bool sound)> playArguments;
    // A floor or another build of ours, printed beside the players but no player the goals compare.
    bool anchor = false;
    QStringList environment; // KEY=VALUE added to the child's
};

QString sizeText(QSize size) {
    return QString("%1x%2").arg(size.width()).arg(size.height());
}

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
    // ffplay draws in software, as ours and mpv's x11 output do, not through an emulated GPU.
    env.insert("SDL_RENDER_DRIVER", "software");
    return env;
}

std::vector<Side> sides(const QString &display) {
    const QString ours = QCoreApplication::applicationDirPath() + "/../zorv-player-example";
    std::vector<Side> all{
        {"ours", ours,
         [](const QString &url) {
             return QStringList{"--print-first-picture", url};
         },
         "first picture shown",
         [](const QString &url, QSize size, bool) {
             return QStringList{"--size", sizeText(size), url};
         }},
        {"ffplay", "ffplay",
         [](const QString &url) {
             return QStringList{"-hide_banner", "-nostats", "-loglevel", "info",
                                "-an",          "-vf",      "showinfo",  url};
         },
         "n:   0",
         [](const QString &url, QSize size, bool sound) {
             QStringList a{"-hide_banner", "-loglevel",
                           "error",        "-nostats",
                           "-x",           QString::number(size.width()),
                           "-y",           QString::number(size.height())};
             if (!sound)
                 a << "-an";
             return a << url;
         }},
        {"ffmpeg", "ffmpeg",
         [](const QString &url) {
             return QStringList{"-hide_banner", "-nostats", "-loglevel", "info", "-i",   url,
                                "-an",          "-vf",      "showinfo",  "-f",   "null", "-"};
         },
         "n:   0", nullptr},
        {"mpv", "mpv",
         [display](const QString &url) {
             return QStringList{"--no-config", "--aid=no", display.isEmpty() ? "--vo=null" : "--vo=x11",
                                "--msg-level=all=no,cplayer=v", url};
         },
         "first video frame after restart shown",
         [display](const QString &url, QSize size, bool sound) {
             QStringList a{"--no-config", "--no-terminal", "--osc=no",
                           display.isEmpty() ? "--vo=null" : "--vo=x11", "--geometry=" + sizeText(size)};
             if (!sound)
                 a << "--aid=no";
             return a << url;
         }},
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

// The floors under a whole-process first picture, started in the same turns as the players but
// never compared with them by the goals: a bare Qt widgets window's first frame (Qt's painting log
// marks the first flush of a top-level window) and a program that only links FFmpeg's libraries.
// With `before` (another build of the example, say before a change), that build too.
std::vector<Side> anchorSides(const QString &before) {
    const QString dir = QCoreApplication::applicationDirPath();
    const auto none = [](const QString &) { return QStringList{}; };
    std::vector<Side> anchors;
    if (!before.isEmpty())
        anchors.push_back({"before",
                           before,
                           [](const QString &url) {
                               return QStringList{"--print-first-picture", url};
                           },
                           "first picture shown",
                           nullptr,
                           true,
                           {}});
    anchors.push_back({"bare-qt",
                       dir + "/bench_anchor_bare_window",
                       none,
                       "Flushing top level",
                       nullptr,
                       true,
                       {"QT_LOGGING_RULES=qt.widgets.painting=true"}});
    anchors.push_back(
        {"bare-ff", dir + "/bench_anchor_bare_ffmpeg", none, "ffmpeg libraries loaded", nullptr, true, {}});
    anchors.push_back({"bare-qt-ff",
                       dir + "/bench_anchor_bare_window_ffmpeg",
                       none,
                       "Flushing top level",
                       nullptr,
                       true,
                       {"QT_LOGGING_RULES=qt.widgets.painting=true"}});
    std::erase_if(anchors, [](const Side &a) { return !QFile::exists(a.program); });
    return anchors;
}

// One start: milliseconds from exec to the marker, or -1 when it never came.
double wholeProcess_ms(const Side &side, const QString &url, const QProcessEnvironment &env, int timeout_ms) {
    QProcess process;
    QProcessEnvironment childEnv = env;
    for (const QString &pair : side.environment)
        childEnv.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(childEnv);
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
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        check(); // a side that exits at once may leave its line unread
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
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
    const double ours = bench::quantile(figures["ours"].all_ms, 0.5);
    for (const Side &s : players) {
        const Figures &f = figures[s.name];
        const double p50 = bench::quantile(f.all_ms, 0.5);
        const double p95 = bench::quantile(f.all_ms, 0.95);
        auto text = [](double ms) { return std::isinf(ms) ? QString("fail") : QString::number(ms, 'f', 0); };
        std::printf("  %-6s %-7s runs %3zu  failed %3d  p50 %6s ms  p95 %6s ms", stream, qPrintable(s.name),
                    f.all_ms.size(), f.fails, qPrintable(text(p50)), qPrintable(text(p95)));
        if (s.name != "ours" && !std::isinf(p50) && !std::isinf(ours))
            std::printf("  ours/this %.2f", ours / p50);
        std::printf("\n");
    }
}

// Runs every side `rounds` times on url, alternating, the first side rotating each round; with
// `randomStart`, each start after a random pause (a keyframe cycle's worth at most).
std::map<QString, Figures> compare(const char *stream, const QString &url, int rounds,
                                   bench::RandomPause *randomStart, const std::vector<Side> &players,
                                   const QProcessEnvironment &env, int timeout_ms = kStartTimeout_ms) {
    std::printf("\n%s: %s, %d rounds, load %s\n", stream, qPrintable(url), rounds,
                qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    std::map<QString, Figures> figures;
    QElapsedTimer took;
    took.start();
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < players.size(); ++k) {
            const Side &side = players[(size_t(round) + k) % players.size()];
            if (randomStart)
                randomStart->sleep();
            const double ms = wholeProcess_ms(side, url, env, timeout_ms);
            Figures &f = figures[side.name];
            f.all_ms.push_back(ms < 0 ? INFINITY : ms);
            if (ms < 0)
                ++f.fails;
        }
    }
    printFigures(stream, players, figures);
    std::printf("  load %s; %.0f s\n", qPrintable(bench::loadAverage()), double(took.elapsed()) / 1000.0);
    return figures;
}

// First picture unchanged or better: ours against `other` at most `before`, the ratio measured
// before a change (with `noise` more allowed), and no failed start of ours.
void firstPictureGoal(const char *stream, std::map<QString, Figures> &figures, const QString &other,
                      double before, double noise = 0.1) {
    QString name = QString("first picture %1: ours/%2 <= %3").arg(stream, other).arg(before);
    if (noise > 0)
        name += QString(" (+%1%)").arg(noise * 100);
    const double ours = bench::quantile(figures["ours"].all_ms, 0.5),
                 theirs = bench::quantile(figures[other].all_ms, 0.5);
    if (figures[other].all_ms.empty() || std::isinf(ours) || std::isinf(theirs) || std::isnan(theirs)) {
        g_goals.check(name, false, QString("no figures for both sides"));
        return;
    }
    const double ratio = ours / theirs;
    g_goals.check(name, ratio <= before * (1 + noise) && figures["ours"].fails == 0,
                  QString("%1x, ours p50 %2 ms, failed starts %3 of %4")
                      .arg(ratio, 0, 'f', 2)
                      .arg(ours, 0, 'f', 0)
                      .arg(figures["ours"].fails)
                      .arg(figures["ours"].all_ms.size()));
}

// First picture at most `ratio` times the fastest other player's (medians, same run), and no
// failed start of ours. The floors started in the same turns are given beside it, in the same
// measure: a goal below a bare window's own first frame is one no Qt program can meet.
void bestAnchorGoal(const char *stream, std::map<QString, Figures> &figures, const std::vector<Side> &players,
                    double ratio) {
    const QString name = QString("first picture %1: ours <= %2x the best other").arg(stream).arg(ratio);
    const double ours = bench::quantile(figures["ours"].all_ms, 0.5);
    QString best;
    double theirs = INFINITY;
    for (const Side &s : players) {
        const double p50 = bench::quantile(figures[s.name].all_ms, 0.5);
        if (s.name != "ours" && !s.anchor && p50 < theirs) {
            theirs = p50;
            best = s.name;
        }
    }
    if (best.isEmpty() || std::isinf(ours) || std::isnan(ours)) {
        g_goals.check(name, false, QString("no figures for both sides"));
        return;
    }
    QString floors;
    for (const Side &s : players) {
        const double p50 = bench::quantile(figures[s.name].all_ms, 0.5);
        if (s.anchor && !std::isinf(p50) && !std::isnan(p50))
            floors += QString("; %1 %2x").arg(s.name).arg(p50 / theirs, 0, 'f', 2);
    }
    g_goals.check(name, ours / theirs <= ratio && figures["ours"].fails == 0,
                  QString("%1x of %2 (%3 ms), ours p50 %4 ms, failed starts %5 of %6%7")
                      .arg(ours / theirs, 0, 'f', 2)
                      .arg(best)
                      .arg(theirs, 0, 'f', 0)
                      .arg(ours, 0, 'f', 0)
                      .arg(figures["ours"].fails)
                      .arg(figures["ours"].all_ms.size())
                      .arg(floors));
}

// ---- over a slow link

// The first picture of room 10002's HLS and FLV when every answer of its streams is held 400 ms
// and then let out at 60 KB/s (the stand-in's "slow" fault), ours beside the ffmpeg tool (and mpv
// when installed) on the same addresses, whole processes in turns: ours at most 1.0x ffmpeg's.
void slowLinkFirstPictures(const std::vector<Side> &players, const QProcessEnvironment &env, int rounds) {
    constexpr int kHold_ms = 400, kBytesPerSecond = 61440;
    g_server->http().faults().add({"/stream/10002/*",
                                   SandboxFaults::Kind::Slow,
                                   0,
                                   {},
                                   500,
                                   kHold_ms,
                                   std::numeric_limits<int>::max(),
                                   kBytesPerSecond});
    std::vector<Side> sides;
    for (const Side &s : players)
        if (s.name == "ours" || s.name == "ffmpeg" || s.name == "mpv")
            sides.push_back(s);
    std::printf(
        "\nOver a slow link: each answer of room 10002's streams held %d ms, then let out at %d B/s\n",
        kHold_ms, kBytesPerSecond);
    auto hls = compare("hls-sl", g_server->baseUrl() + "/stream/10002/259/index.m3u8", rounds, nullptr, sides,
                       env, kSlowStartTimeout_ms);
    firstPictureGoal("hls over a slow link", hls, "ffmpeg", 1.0, 0);
    auto flv = compare("flv-sl", g_server->baseUrl() + "/stream/10002/259.flv", rounds, nullptr, sides, env,
                       kSlowStartTimeout_ms);
    firstPictureGoal("flv over a slow link", flv, "ffmpeg", 1.0, 0);
    g_server->http().faults().clear();
}

// ---- CPU and memory while playing

double mb(qint64 bytes) {
    return double(bytes) / 1048576.0;
}

struct PlayRun {
    bool ok = false;
    double cpu_pct = 0;     // of one core, from `settle_s` to the end
    double rssStart_mb = 0; // at `settle_s`
    double rssEnd_mb = 0;
    double rssMax_mb = 0;
};

// Plays url in a window of `size` for `seconds`; CPU and memory are counted from `settle_s`.
PlayRun playFor(const Side &side, const QString &url, QSize size, bool sound, const QProcessEnvironment &env,
                int seconds, int settle_s) {
    PlayRun run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(side.program, side.playArguments(url, size, sound));
    if (!process.waitForStarted(5000))
        return run;
    QThread::sleep(ulong(settle_s));
    const bench::ProcessUse start = bench::processUse(process.processId());
    QElapsedTimer timer;
    timer.start();
    double rssMax = mb(start.rss_bytes);
    while (timer.elapsed() < qint64(seconds - settle_s) * 1000 && process.state() == QProcess::Running) {
        QThread::msleep(
            std::min<qint64>(1000, std::max<qint64>(1, qint64(seconds - settle_s) * 1000 - timer.elapsed())));
        rssMax = std::max(rssMax, mb(bench::processUse(process.processId()).rss_bytes));
    }
    const bench::ProcessUse end = bench::processUse(process.processId());
    const double wall_s = double(timer.nsecsElapsed()) / 1e9;
    run.ok = process.state() == QProcess::Running && start.rss_bytes > 0 && end.rss_bytes > 0;
    process.kill();
    process.waitForFinished(5000);
    run.cpu_pct = 100.0 * (end.cpu_s - start.cpu_s) / wall_s;
    run.rssStart_mb = mb(start.rss_bytes);
    run.rssEnd_mb = mb(end.rss_bytes);
    run.rssMax_mb = std::max(rssMax, run.rssEnd_mb);
    return run;
}

struct PlayCase {
    QString name;
    QString url;
    QSize window;
};

// Every side plays every case `rounds` times, in turns: round by round, case by case, the first
// side rotating, so the machine's load weighs on all alike.
void comparePlaying(const std::vector<PlayCase> &cases, const std::vector<Side> &players, bool sound,
                    const QProcessEnvironment &env, int rounds, int seconds) {
    std::vector<const Side *> playing;
    for (const Side &s : players)
        if (s.playArguments)
            playing.push_back(&s);
    std::printf(
        "\nPlaying: %d rounds of %d s per side and case, CPU from 5 s to the end; %s\n", rounds, seconds,
        sound ? "every side plays the sound" : "no sound device: video only (mpv --aid=no, ffplay -an)");
    bench::uptime();
    std::fflush(stdout);
    std::map<std::pair<QString, QString>, std::vector<PlayRun>> runs; // (case, side)
    std::map<std::pair<QString, QString>, int> failed;
    for (int round = 0; round < rounds; ++round) {
        for (const PlayCase &c : cases) {
            for (size_t k = 0; k < playing.size(); ++k) {
                const Side &side = *playing[(size_t(round) + k) % playing.size()];
                const PlayRun r = playFor(side, c.url, c.window, sound, env, seconds, 5);
                std::printf("  round %d %-16s %-7s %s\n", round + 1, qPrintable(c.name),
                            qPrintable(side.name),
                            r.ok ? qPrintable(QString("CPU %1 %, resident %2 -> %3 MB")
                                                  .arg(r.cpu_pct, 0, 'f', 1)
                                                  .arg(r.rssStart_mb, 0, 'f', 1)
                                                  .arg(r.rssEnd_mb, 0, 'f', 1))
                                 : "failed (did not start, or ended early)");
                std::fflush(stdout);
                if (r.ok)
                    runs[{c.name, side.name}].push_back(r);
                else
                    ++failed[{c.name, side.name}];
            }
        }
    }
    std::printf("\n  %-16s %-7s %4s %6s  %9s %9s  %-28s %s\n", "case", "side", "runs", "failed", "CPU p50",
                "CPU max", "resident p50: 5 s -> end", "ours/this");
    for (const PlayCase &c : cases) {
        std::vector<double> oursCpu;
        for (const PlayRun &r : runs[{c.name, "ours"}])
            oursCpu.push_back(r.cpu_pct);
        const double ours = bench::quantile(oursCpu, 0.5);
        for (const Side *side : playing) {
            const auto &v = runs[{c.name, side->name}];
            std::vector<double> cpu, rss0, rss1;
            for (const PlayRun &r : v) {
                cpu.push_back(r.cpu_pct);
                rss0.push_back(r.rssStart_mb);
                rss1.push_back(r.rssEnd_mb);
            }
            std::printf("  %-16s %-7s %4zu %6d  %8.1f%% %8.1f%%  %7.1f -> %7.1f MB        ",
                        qPrintable(c.name), qPrintable(side->name), v.size(), failed[{c.name, side->name}],
                        bench::quantile(cpu, 0.5), bench::quantile(cpu, 1.0), bench::quantile(rss0, 0.5),
                        bench::quantile(rss1, 0.5));
            if (side->name != "ours" && !cpu.empty() && !oursCpu.empty())
                std::printf("  %.2f", ours / bench::quantile(cpu, 0.5));
            std::printf("\n");
        }
    }
    bench::uptime();
    std::printf("\n");
    for (const PlayCase &c : cases) {
        std::vector<double> oursCpu, mpvCpu;
        for (const PlayRun &r : runs[{c.name, "ours"}])
            oursCpu.push_back(r.cpu_pct);
        for (const PlayRun &r : runs[{c.name, "mpv"}])
            mpvCpu.push_back(r.cpu_pct);
        const QString name = QString("CPU %1 <= 1.0x mpv").arg(c.name);
        if (mpvCpu.empty() || oursCpu.empty()) {
            g_goals.check(name, false,
                          mpvCpu.empty() ? "no mpv runs (apt-get install mpv)" : "no runs of ours");
            continue;
        }
        const double ratio = bench::quantile(oursCpu, 0.5) / bench::quantile(mpvCpu, 0.5);
        const int oursFailed = failed[{c.name, "ours"}];
        g_goals.check(name, ratio <= 1.0 && oursFailed == 0,
                      QString("ours %1 %, mpv %2 % of a core: %3x; ours failed %4 runs")
                          .arg(bench::quantile(oursCpu, 0.5), 0, 'f', 1)
                          .arg(bench::quantile(mpvCpu, 0.5), 0, 'f', 1)
                          .arg(ratio, 0, 'f', 2)
                          .arg(oursFailed));
    }
}

// Ours alone, one long run: resident memory once a second from 10 s to the end.
void memoryRun(const Side &ours, const QString &url, QSize window, bool sound, const QProcessEnvironment &env,
               int seconds) {
    std::printf("\nMemory: ours plays 720p25 at %s for %d s, resident memory from 10 s to the end\n",
                qPrintable(sizeText(window)), seconds);
    bench::uptime();
    std::fflush(stdout);
    const PlayRun r = playFor(ours, url, window, sound, env, seconds, 10);
    if (!r.ok) {
        g_goals.check(QString("resident memory flat over %1 s (+2 MB)").arg(seconds), false,
                      "the run failed (did not start, or ended early)");
        return;
    }
    std::printf(
        "  resident %.1f MB at 10 s, %.1f MB at %d s (%+.2f MB), max %.1f MB; CPU %.1f %% of a core\n",
        r.rssStart_mb, r.rssEnd_mb, seconds, r.rssEnd_mb - r.rssStart_mb, r.rssMax_mb, r.cpu_pct);
    bench::uptime();
    g_goals.check(QString("resident memory flat over %1 s (+2 MB)").arg(seconds),
                  r.rssEnd_mb - r.rssStart_mb <= 2.0,
                  QString("%1 MB from 10 s to the end, max %2 MB above the start")
                      .arg(r.rssEnd_mb - r.rssStart_mb, 0, 'f', 2)
                      .arg(r.rssMax_mb - r.rssStart_mb, 0, 'f', 2));
}

int option(int argc, char **argv, const char *name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

QString textOption(int argc, char **argv, const char *name, const QString &fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return fallback;
}

// A clip made by the ffmpeg tool from its own test sources: a keyframe a second, sound beside.
bool makeClip(const QString &file, QSize size, int fps) {
    QProcess make;
    make.start("ffmpeg", {"-hide_banner",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          QString("testsrc=size=%1:rate=%2").arg(sizeText(size)).arg(fps),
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
                          QString::number(fps),
                          "-keyint_min",
                          QString::number(fps),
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
                          file});
    return make.waitForFinished(300000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv) {
    QElapsedTimer wholeRun;
    wholeRun.start();
    // The default run is short (under two minutes): the first pictures, a few rounds each. The
    // other parts and the long forms are behind the options (see the README).
    const int rounds = std::max(1, option(argc, argv, "--rounds", 4));
    const int rtmpRounds = std::max(1, option(argc, argv, "--rtmp-rounds", 3));
    const int slowRounds = std::max(1, option(argc, argv, "--slow-rounds", 4));
    const int playRounds = std::max(1, option(argc, argv, "--play-rounds", 1));
    const int playSeconds = std::max(10, option(argc, argv, "--play-seconds", 20));
    const int memorySeconds = std::max(20, option(argc, argv, "--memory-seconds", 600));
    // Names (or parts of names) of the playing cases, or "all".
    const QStringList playCases = textOption(argc, argv, "--play-cases", "all").split(',');
    const auto playsCase = [&](const QString &name) {
        return playCases.contains("all") || std::any_of(playCases.begin(), playCases.end(),
                                                        [&](const QString &p) { return name.contains(p); });
    };
    const QString before = textOption(argc, argv, "--before", QString());
    const QStringList only = textOption(argc, argv, "--only", "startup").split(',');
    const QString seedText = textOption(argc, argv, "--seed", QString());
    const unsigned seed = seedText.isEmpty() ? std::random_device{}() : seedText.toUInt();
    const bool startup = only.contains("startup"), play = only.contains("play"),
               memory = only.contains("memory");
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
                      qstrcmp(argv[i], "--memory-seconds") == 0 || qstrcmp(argv[i], "--play-rounds") == 0 ||
                      qstrcmp(argv[i], "--play-seconds") == 0 || qstrcmp(argv[i], "--play-cases") == 0 ||
                      qstrcmp(argv[i], "--before") == 0 || qstrcmp(argv[i], "--only") == 0 ||
                      qstrcmp(argv[i], "--room-seconds") == 0 || qstrcmp(argv[i], "--room-rounds") == 0 ||
                      qstrcmp(argv[i], "--room-cases") == 0 || qstrcmp(argv[i], "--seed") == 0 ||
                      qstrcmp(argv[i], "--slow-rounds") == 0 || qstrcmp(argv[i], "--reward-seconds") == 0 ||
                      qstrcmp(argv[i], "--reward-rounds") == 0 || qstrcmp(argv[i], "--reward-lines") == 0 ||
                      qstrcmp(argv[i], "--client") == 0 || qstrcmp(argv[i], "--busy") == 0)) {
            ++i;
            continue;
        }
        benchArgs.push_back(argv[i]);
    }
    int benchArgc = int(benchArgs.size());
    bench::uptime();
    bench::RandomPause rtmpPause(seed, 1000); // the clips have a keyframe a second
    if (startup) {
        bench::runBenchmarkCases(benchArgc, benchArgs.data(), g_goals);
        std::printf("\nin process: %.0f s so far\n", double(wholeRun.elapsed()) / 1000.0);

        std::printf("\nIn process (not comparable with the whole-process figures below):\n");
        std::printf("  %-56s %10s %10s\n", "figure", "p50 ms", "p95 ms");
        for (const auto &[name, samples] : g_samples_ms)
            std::printf("  %-56s %10.3f %10.3f\n", name.c_str(), bench::quantile(samples, 0.5),
                        bench::quantile(samples, 0.95));
    }

    // One private X server for every side, so each shows its pictures on a display, and a session
    // bus, as on a desktop (bench/BenchSupport.h): without them, each Qt side would wait for the X
    // server to start over after the last side left and for a failed try to start a bus, which
    // the other players do not.
    const bench::PrivateDisplay x;
    const bench::PrivateSessionBus bus;
    const QString display = x.display();
    QProcessEnvironment env = childEnvironment(display);
    if (!bus.address().isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    const std::vector<Side> players = sides(display);
    if (startup) {
        std::printf("\nWhole process, exec -> first picture shown (%s):\n",
                    display.isEmpty() ? "no X server: offscreen and null outputs" : "on a private X server");
        auto flv = compare("flv", server.baseUrl() + "/stream/bench/259.flv", rounds, nullptr, players, env);
        firstPictureGoal("flv", flv, "ffplay", 0.46);
        std::vector<Side> withFloors = players;
        for (Side &a : anchorSides(before))
            withFloors.push_back(std::move(a));
        auto hls = compare("hls", server.baseUrl() + "/stream/bench/259/index.m3u8", rounds, nullptr,
                           withFloors, env);
        bestAnchorGoal("hls", hls, withFloors, 0.5);
    }
    if (only.contains("slow"))
        slowLinkFirstPictures(players, env, slowRounds);

    QTemporaryDir dir;
    const QString clip720 = dir.filePath("720p25.flv"), clip1080 = dir.filePath("1080p30.flv");
    RtmpServer rtmp720, rtmp1080;
    // The slow link's part alone plays no RTMP.
    const bool rtmpNeeded = startup || play || memory || only.contains("room");
    QString problem = !rtmpNeeded ? QString("no part asked for plays it")
                      : makeClip(clip720, QSize(1280, 720), 25)
                          ? rtmp720.start(clip720)
                          : QString("the ffmpeg tool could not make the clip");
    const bool play1080 = play && (playsCase("1080p30 375x211") || playsCase("1080p30 667x375"));
    if (problem.isEmpty() && play1080)
        problem = makeClip(clip1080, QSize(1920, 1080), 30)
                      ? rtmp1080.start(clip1080)
                      : QString("the ffmpeg tool could not make the clip");
    if (!problem.isEmpty()) {
        if (rtmpNeeded) {
            std::printf("\nrtmp: skipped: %s\n", qPrintable(problem));
            g_goals.check("an RTMP stream to play", false, problem);
        }
    } else {
        // Let the feeds reach the servers before the first viewer.
        RtmpServer::waitFor([] { return false; }, 1500);
        if (startup) {
            auto rtmp = compare("rtmp", rtmp720.publishUrl(), rtmpRounds, &rtmpPause, players, env);
            firstPictureGoal("rtmp", rtmp, "ffmpeg", 0.42);
        }
        const bool sound = media::AudioOutput::deviceFormat().isValid();
        if (display.isEmpty() && (play || memory)) {
            std::printf("\nplaying: skipped: no X server (install Xvfb) to show the windows on\n");
            g_goals.check("an X server to show the players' windows on", false, "install Xvfb");
        } else {
            if (play) {
                std::vector<PlayCase> cases{{"720p25 375x211", rtmp720.publishUrl(), QSize(375, 211)},
                                            {"720p25 667x375", rtmp720.publishUrl(), QSize(667, 375)},
                                            {"1080p30 375x211", rtmp1080.publishUrl(), QSize(375, 211)},
                                            {"1080p30 667x375", rtmp1080.publishUrl(), QSize(667, 375)}};
                std::erase_if(cases, [&](const PlayCase &c) { return !playsCase(c.name); });
                comparePlaying(cases, players, sound, env, playRounds, playSeconds);
            }
            if (memory && players.front().name == "ours")
                memoryRun(players.front(), rtmp720.publishUrl(), QSize(375, 211), sound, env, memorySeconds);
        }
    }
    // --busy N: the parts that compare whole processes over minutes run with N spinning processes
    // beside them, the load of a machine shared with other work.
    const int busy = std::max(0, option(argc, argv, "--busy", 0));
    std::optional<bench::BusyLoad> busyLoad;
    if (busy > 0 && (only.contains("room") || only.contains("starved") || only.contains("stalled") ||
                     only.contains("reward"))) {
        busyLoad.emplace(busy);
        std::printf("\n%d processes spinning beside the sides from here on (--busy)\n", busyLoad->count());
    }
    if (only.contains("room"))
        runRoomVisit(argc, argv, server, display, env, problem.isEmpty() ? rtmp720.publishUrl() : QString(),
                     rtmpPause, g_goals);
    if (only.contains("starved"))
        runStarvedRoom(argc, argv, server, display, env, rtmpPause, g_goals);
    if (only.contains("stalled"))
        runStalledRoom(argc, argv, server, display, env, rtmpPause, g_goals);
    if (only.contains("reward"))
        runRewardRoom(argc, argv, server, display, env, g_goals);
    std::printf("whole run: %.0f s\n", double(wholeRun.elapsed()) / 1000.0);
    bench::uptime();
    return g_goals.finish();
}
