// The whole client in a room against mpv: see room_visit.h.
//
// Each case opens room 10001 in the client (a launch address, against the in-process stand-in,
// in folders of its own) and plays the same stream in mpv (`--vo=x11`, its cheapest output
// here) in a window of the player's size: 375x211 inline, 667x375 after a turn to landscape
// (Ctrl+Left through xdotool). Streams: the stand-in's live FLV that the client asks for, and
// 720p25 over RTMP (the stand-in's stream address answers the RTMP feed). Each round measures a
// case two ways: in turns (one side alone, then the other, the first side changing each round)
// and at once (both sides side by side, mpv's window below the client's so neither hides the
// other); which way comes first changes each round too. In turns each side has the machine to
// itself apart from the load there is; at once both meet the same load at the same moment.
// Where the two ways disagree by more than a tenth the figures that differ between them are
// printed beside (the load, the pictures each side showed).
// The pictures each side shows are counted by the X server (picture_count.h): the goal of the
// playing cases is the CPU per picture shown, so that a side that shows fewer pictures under load
// is not counted cheaper for it; CPU per minute is printed beside.
// The watching reward is reset before each run of the client and turns claimable (and shakes)
// inside the run: after a third of a short run, and at 180 s, as the sample data has it, in runs
// of 240 s and more. Each RTMP start waits a random pause first, so that the sides do not start
// at the same point of the keyframe cycle run after run. A run of four minutes or more also
// prints each minute's CPU against mpv's same minute, and its goal is every minute at most 0.8x
// mpv's.
//
// The starved case (runStarvedRoom) plays room 10001's FLV inline over a link of 64 kbit/s (the
// stand-in's "slow" fault: the picture freezes most of the time): the client may do no more than
// mpv there. The stalled case (runStalledRoom) stops the stream after the first pictures (the
// stand-in's stall): the client then shows a still picture with its loading icon turning and the
// reward counting down (it does not turn claimable in this case), and is held to half what the
// least Qt program showing that costs (bench_anchor_turning_icon), mpv, which sleeps and shows
// nothing moving, printed beside.
//
// The reward case (runRewardRoom) keeps mpv out: the whole client in room 10001 (the stand-in's
// FLV, inline) with a full chat list, once with the watching reward claimable from the start (the
// stand-in's schedule with a wait of 0: it shakes all the while) and once without the reward (an
// empty schedule: the room shows none), each round in turns (the first side changing each round)
// and at once (the windows side by side, which side starts second and opens beside changing each
// round); each side has a stand-in and folders of its own.
#include "room_visit.h"

#include "bench/BenchSupport.h"
#include "picture_count.h"
#include "platform/ui/views/StraightDrawing.h"
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// A visit this long sees the reward turn claimable (at 180 s), and each of its minutes is held to
// the goal below.
constexpr int kWholeVisitSeconds = 240;
constexpr double kMinuteGoal = 0.8;
// A picture shown by the client costs at most this much of mpv's.
constexpr double kPictureGoal = 0.6;
// The starved link: 64 kbit/s, under half the room's FLV (320x180, some 141 kbit/s with its sound):
// its picture stands still most of the time. The client costs at most what mpv costs there.
constexpr int kStarvedBytesPerSecond = 8000;
constexpr double kStarvedGoal = 1.0;
// A stalled room costs at most half what the least Qt program showing the same costs (a still
// picture and a turning icon): the icon drawn alone, and the rest nearly free.
constexpr double kStalledGoal = 0.5;
// The claimable reward costs at most this much of the same room without it.
constexpr double kRewardGoal = 1.05;

// Resident memory in MiB.
double rssMb(const bench::ProcessUse &u) {
    return double(u.rss_bytes) / 1048576.0;
}

// Waits while the in-process stand-in answers: the client and mpv fetch from it. The wait sleeps
// between events (processEvents with a time only runs what is pending, so a loop of it would keep a
// core busy beside the sides being measured).
void pump(qint64 ms) {
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int option(int argc, char **argv, const char *name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

QString textOption(int argc, char **argv, const char *name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

void post(SandboxServer &server, const QString &path, const QJsonObject &body) {
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(server.baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = net.post(request, QJsonDocument(body).toJson());
    bench::waitFor([reply] { return reply->isFinished(); }, 5000);
    reply->deleteLater();
}

QString xdotool(const QProcessEnvironment &env, const QStringList &args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    bench::waitFor([&p] { return p.state() == QProcess::NotRunning; }, 5000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The first window the process `pid` shows (empty when none is found).
QString windowOf(const QProcessEnvironment &env, qint64 pid) {
    return xdotool(env, {"search", "--onlyvisible", "--pid", QString::number(pid)}).section('\n', 0, 0);
}

// Whether the window's geometry, as xdotool prints it, comes to hold `text` within `ms`.
bool geometryShows(const QProcessEnvironment &env, const QString &window, const QString &text, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (xdotool(env, {"getwindowgeometry", window}).contains(text))
            return true;
        pump(200);
    }
    return false;
}

// Turns the client's phone to landscape; whether its window is landscape afterwards.
bool turnToLandscape(const QProcessEnvironment &env, qint64 pid) {
    const QString window = windowOf(env, pid);
    if (window.isEmpty())
        return false;
    xdotool(env, {"key", "--window", window, "ctrl+Left"});
    return geometryShows(env, window, QStringLiteral("667x375"), 6000);
}

// Moves the window of the process `pid` to `at`; whether it is there afterwards.
bool moveWindow(const QProcessEnvironment &env, qint64 pid, const QPoint &at) {
    const QString window = windowOf(env, pid);
    if (window.isEmpty())
        return false;
    xdotool(env, {"windowmove", window, QString::number(at.x()), QString::number(at.y())});
    return geometryShows(env, window, QStringLiteral("Position: %1,%2").arg(at.x()).arg(at.y()), 3000);
}

struct Run {
    bool ok = false;
    double cpu_per_min = 0;      // CPU-s per minute over the measured time
    double pictures_per_min = 0; // pictures shown per minute (the X server's count)
    double cpu_s = 0;
    qint64 pictures = 0;
    std::vector<double> perMinute;
    double rssStart = 0, rssEnd = 0, rssMax = 0;
    QString load; // at the end
    // CPU milliseconds per picture shown; NaN when none was.
    double msPerPicture() const { return pictures > 0 ? cpu_s * 1000 / double(pictures) : NAN; }
};

// The link a case plays over.
enum class Link { Full, Starved, Stalled };

struct Case {
    QString name;
    bool rtmp;
    bool landscape;
    Link link = Link::Full;
};

// One side of a run: a whole process, which may turn its phone to landscape once started.
struct Start {
    QString label; // "client", "mpv", or a reward case's name
    QString program;
    QStringList args;
    bool turn = false;
    QProcessEnvironment env{}; // empty: the run's
    QPoint moveTo{-1, -1};     // where its window is moved once shown (none: where it opens)
};

// What the client's drawing did (ui::StraightDrawing's counts, which it keeps in the file
// ZORV_DRAWING_COUNTS names): its draws straight into the window and, by reason, the times it left
// one to Qt's repaint. Empty for a program that keeps none (mpv, an anchor).
QString drawingCounts(const QString &file) {
    QFile f(file);
    ui::StraightDrawing::Counts c{};
    if (!f.open(QIODevice::ReadOnly) || f.read(reinterpret_cast<char *>(&c), sizeof c) != qint64(sizeof c) ||
        c.magic != ui::StraightDrawing::kCountsMagic)
        return {};
    QStringList fallbacks;
    for (int i = 0; i < ui::StraightDrawing::kFallbacks; ++i)
        if (c.fallbacks[i] > 0)
            fallbacks << QStringLiteral("%1 %2")
                             .arg(QLatin1String(ui::StraightDrawing::name(ui::StraightDrawing::Fallback(i))))
                             .arg(c.fallbacks[i]);
    return QStringLiteral(
               "drawn straight %1 (%2 without the buffer's wait, %5 copied with no painter), pictures "
               "put by the worker %6, steps put by the worker %4; through Qt: %3")
        .arg(c.drawn)
        .arg(c.unwaited)
        .arg(fallbacks.isEmpty() ? QStringLiteral("none") : fallbacks.join(QStringLiteral(", ")))
        .arg(c.putByWorker)
        .arg(c.copied)
        .arg(c.picturesByWorker);
}

// Runs before the measure of a run, once its processes started (and turned): a run whose
// preparation failed counts as failed.
using Prepare = std::function<bool()>;

// The sides of `starts` at the same time (one side: a run in turns) for `seconds`, measured from
// `settle_s`; each minute's CPU and pictures are printed with the load.
std::vector<Run> runSides(const std::vector<Start> &starts, const QProcessEnvironment &env, int seconds,
                          int settle_s, PictureCount &pictures, const Prepare &prepare = {}) {
    std::vector<Run> runs(starts.size());
    std::vector<std::unique_ptr<QProcess>> processes;
    QTemporaryDir counts;
    const auto countsOf = [&](size_t i) { return counts.filePath(QStringLiteral("drawing-%1").arg(i)); };
    for (const Start &s : starts) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment sideEnv = s.env.isEmpty() ? env : s.env;
        sideEnv.insert(QStringLiteral("ZORV_DRAWING_COUNTS"), countsOf(processes.size()));
        process->setProcessEnvironment(sideEnv);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(s.program, s.args);
        processes.push_back(std::move(process));
    }
    const auto stopAll = [&] {
        for (auto &p : processes) {
            p->kill();
            p->waitForFinished(5000);
        }
    };
    for (auto &p : processes)
        if (!p->waitForStarted(5000)) {
            stopAll();
            return runs;
        }
    QElapsedTimer clock;
    clock.start();
    bool placed = true; // turned and moved where asked
    if (std::any_of(starts.begin(), starts.end(), [](const Start &s) { return s.turn || s.moveTo.x() >= 0; }))
        pump(2500);
    for (size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].turn && !turnToLandscape(env, processes[i]->processId())) {
            std::printf("    %-6s did not turn to landscape (is xdotool installed?)\n",
                        qPrintable(starts[i].label));
            placed = false;
        }
        if (starts[i].moveTo.x() >= 0 && !moveWindow(env, processes[i]->processId(), starts[i].moveTo)) {
            std::printf("    %-6s its window was not moved (is xdotool installed?)\n",
                        qPrintable(starts[i].label));
            placed = false;
        }
    }
    const bool prepared = !prepare || prepare();
    if (!prepared)
        std::printf("    the run could not be prepared\n");
    pump(qint64(settle_s) * 1000 - clock.elapsed());

    struct Reading {
        bench::ProcessUse use;
        qint64 pictures = 0;
    };
    const auto read = [&](size_t i) {
        const qint64 pid = processes[i]->processId();
        return Reading{bench::processUse(pid), pictures.of(pid)};
    };
    std::vector<Reading> start(starts.size()), minuteStart(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        start[i] = minuteStart[i] = read(i);
        runs[i].rssMax = runs[i].rssStart = rssMb(start[i].use);
    }
    const double t0 = double(clock.elapsed()) / 1000;
    double minuteT = t0;
    const auto allRunning = [&] {
        return std::all_of(processes.begin(), processes.end(),
                           [](const auto &p) { return p->state() == QProcess::Running; });
    };
    std::vector<Reading> now(starts.size());
    while (clock.elapsed() < qint64(seconds) * 1000 && allRunning()) {
        pump(std::clamp<qint64>(qint64(seconds) * 1000 - clock.elapsed(), 1, 1000));
        for (size_t i = 0; i < starts.size(); ++i) {
            now[i] = read(i);
            runs[i].rssMax = std::max(runs[i].rssMax, rssMb(now[i].use));
        }
        const double t = double(clock.elapsed()) / 1000;
        if (t - minuteT >= 60 || clock.elapsed() >= qint64(seconds) * 1000) {
            for (size_t i = 0; i < starts.size(); ++i) {
                runs[i].perMinute.push_back((now[i].use.cpu_s - minuteStart[i].use.cpu_s) / (t - minuteT) *
                                            60);
                std::printf("    %-9s %4.0f-%4.0f s  %5.2f CPU-s/min  %5.0f pictures/min  resident %6.1f MB  "
                            "load %s\n",
                            qPrintable(starts[i].label), minuteT, t, runs[i].perMinute.back(),
                            double(now[i].pictures - minuteStart[i].pictures) / (t - minuteT) * 60,
                            rssMb(now[i].use), qPrintable(bench::loadAverage()));
                minuteStart[i] = now[i];
            }
            std::fflush(stdout);
            minuteT = t;
        }
    }
    const bool running = allRunning();
    const double wall = double(clock.elapsed()) / 1000 - t0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const Reading end = read(i);
        Run &run = runs[i];
        run.ok = placed && prepared && running && rssMb(end.use) > 0;
        run.cpu_s = end.use.cpu_s - start[i].use.cpu_s;
        run.pictures = end.pictures - start[i].pictures;
        run.cpu_per_min = run.cpu_s / wall * 60;
        run.pictures_per_min = double(run.pictures) / wall * 60;
        run.rssEnd = rssMb(end.use);
        run.load = bench::loadAverage();
        if (const QString drawing = drawingCounts(countsOf(i)); !drawing.isEmpty())
            std::printf("    %-9s %s\n", qPrintable(starts[i].label), qPrintable(drawing));
    }
    stopAll();
    return runs;
}

// A side's median CPU, by name.
struct SideCpu {
    const char *name;
    double cpu;
};

// The goal that one side's CPU is at most `limit` times another's, measured in the same turns, with
// no failed run.
void cpuRatioGoal(bench::Goals &goals, const QString &goal, SideCpu a, SideCpu b, double limit,
                  const QString &over, int failed) {
    const double ratio = a.cpu / b.cpu;
    goals.check(goal, failed == 0 && std::isfinite(ratio) && ratio <= limit,
                QStringLiteral("%1 %2, %3 %4 CPU-s/min: %5x over %6; failed runs %7")
                    .arg(QLatin1String(a.name))
                    .arg(a.cpu, 0, 'f', 2)
                    .arg(QLatin1String(b.name))
                    .arg(b.cpu, 0, 'f', 2)
                    .arg(ratio, 0, 'f', 2)
                    .arg(over)
                    .arg(failed));
}

// The client under measure: --client PROGRAM (another build), else the one built beside.
QString clientProgram(int argc, char **argv) {
    const QString given = textOption(argc, argv, "--client");
    return given.isEmpty() ? QCoreApplication::applicationDirPath() + "/../zorv" : given;
}

// The client's own folders under `home`, one set for every run: each run starts fresh from the
// launch address, with what an earlier one cached (a second visit).
QProcessEnvironment clientEnvironment(const QProcessEnvironment &baseEnv, const QTemporaryDir &home) {
    QProcessEnvironment env = baseEnv;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    return env;
}

QStringList roomArguments(SandboxServer &server) {
    const QString services =
        QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
    return {"--services", services, "vantoktv://open?jump_type=20&jump_id=10001"};
}

// The room's stream address is what `url` gives at the time it is asked for.
void answerStreamAddress(SandboxServer &server, const std::function<QString()> &url) {
    server.http().route(QStringLiteral("/live/stream/playUrl"),
                        [url](const SandboxRequest &, SandboxReply reply) {
                            reply.sendJson(Envelope::ok(QJsonObject{{"status", 0},
                                                                    {"msg", ""},
                                                                    {"video", QJsonObject{{"高清", url()}}},
                                                                    {"q_list", QJsonArray{"高清"}},
                                                                    {"expire", 30},
                                                                    {"screen_pattern", 1}}));
                        });
}

// The ways a case is measured: one side at a time, and both at once.
enum class Way { InTurns, AtOnce };

const char *wayName(Way w) {
    return w == Way::InTurns ? "in turns" : "at once";
}

// A case's runs, by way and side.
using Runs = std::map<Way, std::map<QString, std::vector<Run>>>;

// The medians of one side's runs in one way; failed runs are counted, not measured.
struct Figures {
    double cpu = NAN, pictures = NAN, msPerPicture = NAN, rss0 = NAN, rss1 = NAN;
    size_t runs = 0;
    int failed = 0;
    QString loads; // at the end of each run
};

Figures figuresOf(const std::vector<Run> &runs) {
    Figures f;
    std::vector<double> cpu, pictures, ms, r0, r1;
    QStringList loads;
    for (const Run &r : runs) {
        loads << r.load.section(' ', 0, 0);
        if (!r.ok) {
            ++f.failed;
            continue;
        }
        cpu.push_back(r.cpu_per_min);
        pictures.push_back(r.pictures_per_min);
        ms.push_back(r.msPerPicture());
        r0.push_back(r.rssStart);
        r1.push_back(r.rssEnd);
    }
    f.cpu = bench::median(cpu);
    f.pictures = bench::median(pictures);
    f.msPerPicture = bench::median(ms);
    f.rss0 = bench::median(r0);
    f.rss1 = bench::median(r1);
    f.runs = cpu.size();
    f.loads = loads.join(' ');
    return f;
}

// The mean of the 1-minute loads printed at the end of each run.
double meanLoad(const QString &loads) {
    double sum = 0;
    int n = 0;
    for (const QString &l : loads.split(' ', Qt::SkipEmptyParts)) {
        sum += l.toDouble();
        ++n;
    }
    return n ? sum / n : NAN;
}

struct RoomSetup {
    int seconds;
    int rounds;
    QString client;     // the program
    QStringList args;   // its launch into room 10001
    QString flvUrl;     // the room's FLV, as the client asks for it
    QString rtmp720Url; // the RTMP feed (empty: no RTMP cases)
    bool haveMpv = true;
};

// The sides a case compares: the client, mpv on the same stream, and for a stalled room the least
// Qt program that shows what it shows (bench/anchors/turning_icon.cpp). The goal of a case is set
// against one of them, its anchor.
struct CaseSides {
    std::vector<Start> starts; // the client first
    QString anchor;            // the side the goal compares the client with
};

CaseSides sidesOf(const RoomSetup &setup, const Case &c) {
    const QSize size = c.landscape ? QSize(667, 375) : QSize(375, 211);
    CaseSides s;
    s.starts.push_back({"client", setup.client, setup.args, c.landscape});
    // Below the client's window (375x667 upright, 375 high in landscape), so that at once neither
    // window hides the other. A stream that stops coming leaves mpv's last picture up (--keep-open),
    // as the client keeps its own, instead of ending mpv's run early.
    if (setup.haveMpv)
        s.starts.push_back(
            {"mpv",
             "mpv",
             {"--no-config", "--no-terminal", "--osc=no", "--vo=x11", "--aid=no", "--keep-open=yes",
              QStringLiteral("--geometry=%1x%2+0+%3")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(c.landscape ? 400 : 700),
              c.rtmp ? setup.rtmp720Url : setup.flvUrl},
             false});
    if (c.link == Link::Stalled) {
        // Beside the client's window.
        s.starts.push_back({"icon",
                            QCoreApplication::applicationDirPath() + "/bench_anchor_turning_icon",
                            {"-qwindowgeometry", "375x667+400+0"},
                            false});
        s.anchor = QStringLiteral("icon");
    } else {
        s.anchor = QStringLiteral("mpv");
    }
    return s;
}

// The ratio a case's goal holds the client to: CPU per picture shown against mpv for a playing
// room; for a starved room, whose pictures stand still most of the time, CPU a minute against mpv;
// for a stalled one, which shows no picture, CPU a minute against the turning icon.
double goalOf(Link link) {
    switch (link) {
    case Link::Full:
        return kPictureGoal;
    case Link::Starved:
        return kStarvedGoal;
    case Link::Stalled:
        return kStalledGoal;
    }
    return NAN;
}

// Every case in both ways, `rounds` times; then the table, the verdicts and, where the ways
// disagree by more than a tenth, what differed between them.
void compareRoom(const RoomSetup &setup, const std::vector<Case> &cases, SandboxServer &server,
                 const QProcessEnvironment &env, bench::RandomPause &rtmpPause, PictureCount &pictures,
                 bench::Goals &goals) {
    // While `rtmp` is set the room's stream address is the RTMP feed.
    bool rtmp = false;
    answerStreamAddress(server, [&] { return rtmp ? setup.rtmp720Url : setup.flvUrl; });
    // The reward turns claimable a third into a run (it shakes from then on), at 180 s in a whole
    // visit; in a stalled room it counts down all along, as the stalled goal has it (the shake is a
    // second thing moving 30 steps a second, which the turning icon has not).
    const auto scheduleFor = [&](const Case &c) {
        const int wait = c.link == Link::Stalled               ? setup.seconds + 3600
                         : setup.seconds >= kWholeVisitSeconds ? 180
                                                               : std::max(2, setup.seconds / 3);
        return QJsonArray{QJsonObject{{"wait", wait}, {"value", 10}}};
    };
    StreamService *streams = StreamService::of(server);

    std::map<QString, Runs> runs; // case -> way -> side -> runs
    for (int round = 0; round < setup.rounds; ++round) {
        for (const Case &c : cases) {
            rtmp = c.rtmp;
            const int settle = c.landscape ? 6 : 3;
            const CaseSides sides = sidesOf(setup, c);
            // A stall starts once the first pictures are shown and ends with the run.
            const Prepare prepare = c.link != Link::Stalled ? Prepare{} : Prepare{[&] {
                pump(4000);
                streams->setRoomPaused(QStringLiteral("10001"), true);
                return true;
            }};
            const int stalledSettle = c.link == Link::Stalled ? settle + 5 : settle;
            for (const Way way : round % 2 == 0 ? std::vector{Way::InTurns, Way::AtOnce}
                                                : std::vector{Way::AtOnce, Way::InTurns}) {
                std::vector<std::vector<Start>> turns;
                if (way == Way::AtOnce) {
                    if (sides.starts.size() > 1)
                        turns.push_back(sides.starts);
                } else {
                    // Each side alone, the first changing each round.
                    for (size_t k = 0; k < sides.starts.size(); ++k)
                        turns.push_back({sides.starts[(size_t(round) + k) % sides.starts.size()]});
                }
                for (const std::vector<Start> &turn : turns) {
                    const bool withClient = std::any_of(turn.begin(), turn.end(),
                                                        [](const Start &s) { return s.label == "client"; });
                    const bool streaming = std::any_of(turn.begin(), turn.end(),
                                                       [](const Start &s) { return s.label != "icon"; });
                    const int pause = c.rtmp && streaming ? rtmpPause.nextMs() : 0;
                    QStringList labels;
                    for (const Start &s : turn)
                        labels << s.label;
                    std::printf("  round %d %-16s %-8s %s%s\n", round + 1, qPrintable(c.name), wayName(way),
                                qPrintable(labels.join(" + ")),
                                pause ? qPrintable(QStringLiteral(" (after a pause of %1 ms)").arg(pause))
                                      : "");
                    std::fflush(stdout);
                    pump(pause);
                    if (withClient) {
                        post(server, "/sandbox/reward/schedule", QJsonObject{{"schedule", scheduleFor(c)}});
                        post(server, "/sandbox/reward/reset", {});
                    }
                    const std::vector<Run> r = runSides(turn, env, setup.seconds, stalledSettle, pictures,
                                                        streaming ? prepare : Prepare{});
                    if (c.link == Link::Stalled)
                        streams->setRoomPaused(QStringLiteral("10001"), false);
                    for (size_t i = 0; i < turn.size(); ++i) {
                        if (!r[i].ok)
                            std::printf("    %s failed (did not start, turn or last)\n",
                                        qPrintable(turn[i].label));
                        runs[c.name][way][turn[i].label].push_back(r[i]);
                    }
                }
            }
        }
    }

    std::printf("\n  %-16s %-8s %-6s %4s %6s  %13s %14s %12s  %-24s %s\n", "case", "way", "side", "runs",
                "failed", "CPU-s/min p50", "pictures/min", "CPU-ms/pic", "resident start -> end",
                "load at each end");
    for (const Case &c : cases)
        for (const Way way : {Way::InTurns, Way::AtOnce})
            for (const Start &side : sidesOf(setup, c).starts) {
                const Figures f = figuresOf(runs[c.name][way][side.label]);
                std::printf("  %-16s %-8s %-6s %4zu %6d  %13.2f %14.0f %12.2f  %7.1f -> %7.1f MB    %s\n",
                            qPrintable(c.name), wayName(way), qPrintable(side.label), f.runs, f.failed, f.cpu,
                            f.pictures, f.msPerPicture, f.rss0, f.rss1, qPrintable(f.loads));
            }
    bench::uptime();

    for (const Case &c : cases) {
        const CaseSides sides = sidesOf(setup, c);
        const QString anchorName = sides.anchor;
        std::map<Way, double> perPicture, perMinute;
        std::map<Way, Figures> client, anchor, mpv;
        for (const Way way : {Way::InTurns, Way::AtOnce}) {
            client[way] = figuresOf(runs[c.name][way]["client"]);
            anchor[way] = figuresOf(runs[c.name][way][anchorName]);
            mpv[way] = figuresOf(runs[c.name][way]["mpv"]);
            int failed = 0;
            for (const Start &side : sides.starts)
                failed += figuresOf(runs[c.name][way][side.label]).failed;
            perMinute[way] = client[way].cpu / anchor[way].cpu;
            perPicture[way] = client[way].msPerPicture / anchor[way].msPerPicture;
            const double goal = goalOf(c.link);
            const QString common = QStringLiteral("%1 rounds of %2 s; failed runs %3; load at the ends %4")
                                       .arg(setup.rounds)
                                       .arg(setup.seconds)
                                       .arg(failed)
                                       .arg(client[way].loads);
            if (c.link == Link::Full) {
                // A playing room: the cost of each picture shown.
                goals.check(QStringLiteral("room %1 %2: CPU per picture shown <= %3x mpv")
                                .arg(c.name, wayName(way))
                                .arg(goal),
                            failed == 0 && std::isfinite(perPicture[way]) && perPicture[way] <= goal,
                            QStringLiteral("client %1, mpv %2 CPU-ms per picture shown: %3x (per minute %4x: "
                                           "%5 and %6 CPU-s; %7 and %8 pictures/min); %9")
                                .arg(client[way].msPerPicture, 0, 'f', 2)
                                .arg(anchor[way].msPerPicture, 0, 'f', 2)
                                .arg(perPicture[way], 0, 'f', 2)
                                .arg(perMinute[way], 0, 'f', 2)
                                .arg(client[way].cpu, 0, 'f', 2)
                                .arg(anchor[way].cpu, 0, 'f', 2)
                                .arg(client[way].pictures, 0, 'f', 0)
                                .arg(anchor[way].pictures, 0, 'f', 0)
                                .arg(common));
            } else {
                // A starved or stalled room shows few pictures or none: its whole cost.
                QString beside;
                if (c.link == Link::Stalled)
                    beside = QStringLiteral(" (mpv %1 CPU-s/min, the client %2x it)")
                                 .arg(mpv[way].cpu, 0, 'f', 2)
                                 .arg(client[way].cpu / mpv[way].cpu, 0, 'f', 2);
                goals.check(QStringLiteral("room %1 %2: CPU a minute <= %3x %4")
                                .arg(c.name, wayName(way))
                                .arg(goal)
                                .arg(anchorName == "icon" ? QStringLiteral("the turning icon") : anchorName),
                            failed == 0 && std::isfinite(perMinute[way]) && perMinute[way] <= goal,
                            QStringLiteral("client %1, %2 %3 CPU-s/min: %4x%5; %6 and %7 pictures/min; %8")
                                .arg(client[way].cpu, 0, 'f', 2)
                                .arg(anchorName)
                                .arg(anchor[way].cpu, 0, 'f', 2)
                                .arg(perMinute[way], 0, 'f', 2)
                                .arg(beside)
                                .arg(client[way].pictures, 0, 'f', 0)
                                .arg(anchor[way].pictures, 0, 'f', 0)
                                .arg(common));
            }
        }
        const auto &ratio = c.link == Link::Full ? perPicture : perMinute;
        const double a = ratio.at(Way::InTurns), b = ratio.at(Way::AtOnce);
        if (std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) > 0.1 * std::min(a, b)) {
            // What differed between the ways, in the order it most often explains it.
            QStringList why;
            const double loadTurns = meanLoad(client[Way::InTurns].loads + ' ' + anchor[Way::InTurns].loads);
            const double loadOnce = meanLoad(client[Way::AtOnce].loads);
            if (std::fabs(loadTurns - loadOnce) > 2)
                why << QStringLiteral("the machine's load differed: %1 in turns, %2 at once")
                           .arg(loadTurns, 0, 'f', 1)
                           .arg(loadOnce, 0, 'f', 1);
            for (const auto &[name, f] :
                 {std::pair{QStringLiteral("client"), &client}, std::pair{anchorName, &anchor}}) {
                const double turns = (*f)[Way::InTurns].pictures, once = (*f)[Way::AtOnce].pictures;
                if (std::fabs(turns - once) > 0.05 * std::max(turns, once))
                    why << QStringLiteral("%1 showed %2 pictures/min in turns, %3 at once")
                               .arg(name)
                               .arg(turns, 0, 'f', 0)
                               .arg(once, 0, 'f', 0);
                const double cpuTurns = (*f)[Way::InTurns].cpu, cpuOnce = (*f)[Way::AtOnce].cpu;
                if (std::fabs(cpuTurns - cpuOnce) > 0.1 * std::min(cpuTurns, cpuOnce))
                    why << QStringLiteral("%1's CPU moved from %2 in turns to %3 CPU-s/min at once")
                               .arg(name)
                               .arg(cpuTurns, 0, 'f', 2)
                               .arg(cpuOnce, 0, 'f', 2);
            }
            if (why.isEmpty())
                why << QStringLiteral(
                    "no figure of either side moved by a tenth on its own: the spread of the rounds");
            std::printf("  %s: the ways disagree (%.2fx in turns, %.2fx at once): %s\n", qPrintable(c.name),
                        a, b, qPrintable(why.join("; ")));
        }
        // Each minute against mpv's same minute (medians over the rounds, in turns): what a visit
        // costs once the reward can be claimed, not only on the whole.
        if (setup.seconds < kWholeVisitSeconds || c.link != Link::Full)
            continue;
        double worst = 0;
        QStringList minutes;
        int failed = client[Way::InTurns].failed + mpv[Way::InTurns].failed;
        for (size_t m = 0;; ++m) {
            std::map<QString, std::vector<double>> at;
            for (const char *side : {"client", "mpv"})
                for (const Run &r : runs[c.name][Way::InTurns][side])
                    if (r.ok && m < r.perMinute.size())
                        at[side].push_back(r.perMinute[m]);
            if (at["client"].empty() || at["mpv"].empty())
                break;
            const double minuteRatio = bench::median(at["client"]) / bench::median(at["mpv"]);
            worst = std::max(worst, minuteRatio);
            minutes << QString::number(minuteRatio, 'f', 2);
        }
        std::printf("  %-16s client/mpv by minute: %s\n", qPrintable(c.name), qPrintable(minutes.join(' ')));
        goals.check(QStringLiteral("room %1 every minute <= %2x mpv").arg(c.name).arg(kMinuteGoal),
                    failed == 0 && !minutes.isEmpty() && worst <= kMinuteGoal,
                    QStringLiteral("worst minute %1x (%2); failed runs %3")
                        .arg(worst, 0, 'f', 2)
                        .arg(minutes.join(' '))
                        .arg(failed));
    }
}

// What the room's parts share before they run: an X server, the count of pictures, mpv.
bool roomReady(const QString &display, PictureCount &pictures, const QString &part, bench::Goals &goals) {
    if (display.isEmpty()) {
        std::printf("  skipped: no X server (install Xvfb) to show the windows on\n");
        goals.check(part + QStringLiteral(": an X server to show the windows on"), false,
                    QStringLiteral("install Xvfb"));
        return false;
    }
    if (!pictures.ready()) {
        std::printf("  skipped: the X server does not count the pictures (no DAMAGE extension)\n");
        goals.check(part + QStringLiteral(": the pictures counted"), false,
                    QStringLiteral("no DAMAGE extension"));
        return false;
    }
    if (QStandardPaths::findExecutable("mpv").isEmpty())
        std::printf("  mpv is not installed (apt-get install mpv): no anchor, every goal fails\n");
    return true;
}

// --room-cases A,B keeps the cases whose name holds A or B ("375x211": the portrait room).
void keepAskedCases(int argc, char **argv, std::vector<Case> &cases) {
    if (const QString keep = textOption(argc, argv, "--room-cases"); !keep.isEmpty()) {
        const QStringList parts = keep.split(',', Qt::SkipEmptyParts);
        std::erase_if(cases, [&](const Case &c) {
            return std::none_of(parts.begin(), parts.end(),
                                [&](const QString &p) { return c.name.contains(p); });
        });
    }
}

// A room part's set-up from the options: the client, its launch into room 10001, and the streams.
RoomSetup roomSetup(int argc, char **argv, SandboxServer &server, const QString &rtmp720Url) {
    return {std::max(10, option(argc, argv, "--room-seconds", 120)),
            std::max(1, option(argc, argv, "--room-rounds", 3)),
            clientProgram(argc, argv),
            roomArguments(server),
            server.baseUrl() + "/stream/10001/259.flv",
            rtmp720Url,
            !QStandardPaths::findExecutable("mpv").isEmpty()};
}

} // namespace

void runRoomVisit(int argc, char **argv, SandboxServer &server, const QString &display,
                  const QProcessEnvironment &baseEnv, const QString &rtmp720Url,
                  bench::RandomPause &rtmpPause, bench::Goals &goals) {
    const RoomSetup setup = roomSetup(argc, argv, server, rtmp720Url);
    std::printf(
        "\nRoom 10001: the whole client against mpv (--vo=x11), %d s per run (CPU and pictures from 3 s, "
        "6 s in landscape, to the end), in turns and at once, %d round(s), load %s\n",
        setup.seconds, setup.rounds, qPrintable(bench::loadAverage()));
    PictureCount pictures(display);
    if (!roomReady(display, pictures, QStringLiteral("room"), goals))
        return;
    QTemporaryDir home;
    std::vector<Case> cases{{"flv 375x211", false, false}, {"flv 667x375", false, true}};
    if (!rtmp720Url.isEmpty())
        cases.insert(cases.end(), {{"rtmp720 375x211", true, false}, {"rtmp720 667x375", true, true}});
    else
        std::printf("  rtmp: skipped (no RTMP server)\n");
    keepAskedCases(argc, argv, cases);
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        std::printf("  landscape: skipped (apt-get install xdotool)\n");
        std::erase_if(cases, [](const Case &c) { return c.landscape; });
    }
    compareRoom(setup, cases, server, clientEnvironment(baseEnv, home), rtmpPause, pictures, goals);
}

void runStarvedRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                    const QProcessEnvironment &baseEnv, bench::RandomPause &rtmpPause, bench::Goals &goals) {
    const RoomSetup setup = roomSetup(argc, argv, server, QString());
    std::printf(
        "\nRoom 10001 starved: the whole client against mpv (--vo=x11) on the FLV inline over %d kbit/s, "
        "%d s per run, in turns and at once, %d round(s), load %s\n",
        kStarvedBytesPerSecond * 8 / 1000, setup.seconds, setup.rounds, qPrintable(bench::loadAverage()));
    PictureCount pictures(display);
    if (!roomReady(display, pictures, QStringLiteral("starved room"), goals))
        return;
    QTemporaryDir home;
    std::vector<Case> starved{{"starved 375x211", false, false, Link::Starved}};
    keepAskedCases(argc, argv, starved);
    if (starved.empty())
        return;
    server.http().faults().add({"/stream/10001/*",
                                SandboxFaults::Kind::Slow,
                                0,
                                {},
                                500,
                                0,
                                std::numeric_limits<int>::max(),
                                kStarvedBytesPerSecond});
    compareRoom(setup, starved, server, clientEnvironment(baseEnv, home), rtmpPause, pictures, goals);
    server.http().faults().clear();
}

void runStalledRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                    const QProcessEnvironment &baseEnv, bench::RandomPause &rtmpPause, bench::Goals &goals) {
    const RoomSetup setup = roomSetup(argc, argv, server, QString());
    std::printf(
        "\nRoom 10001 stalled from 4 s: the whole client against a still picture under a turning "
        "icon (bench_anchor_turning_icon), mpv (--vo=x11) beside, %d s per run, in turns and at once, "
        "%d round(s), load %s\n",
        setup.seconds, setup.rounds, qPrintable(bench::loadAverage()));
    PictureCount pictures(display);
    if (!roomReady(display, pictures, QStringLiteral("stalled room"), goals))
        return;
    QTemporaryDir home;
    std::vector<Case> stalled{{"stalled 375x211", false, false, Link::Stalled}};
    keepAskedCases(argc, argv, stalled);
    if (!stalled.empty())
        compareRoom(setup, stalled, server, clientEnvironment(baseEnv, home), rtmpPause, pictures, goals);
}

void runRewardRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                   const QProcessEnvironment &baseEnv, bench::Goals &goals) {
    const int seconds = std::max(20, option(argc, argv, "--reward-seconds", 120));
    // Six rounds: on a shared virtual machine two runs of the same client at the same moment differ
    // by up to a tenth over two minutes (some 4% either way a run), more than the goal's margin;
    // over six runs a side's median moves by less, and each side opens beside the other three times.
    const int rounds = std::max(1, option(argc, argv, "--reward-rounds", 6));
    const int lines = std::max(1, option(argc, argv, "--reward-lines", 60));
    constexpr int kSettleSeconds = 12; // the room open, the chat joined and its lines in
    std::printf("\nRoom 10001 with %d chat lines, the watching reward claimable against no reward: the whole "
                "client, %d s per side (CPU from %d s), in turns and at once, %d round(s), load %s\n",
                lines, seconds, kSettleSeconds, rounds, qPrintable(bench::loadAverage()));
    PictureCount pictures(display);
    if (!roomReady(display, pictures, QStringLiteral("reward"), goals))
        return;
    // Each side has a stand-in of its own (the reward's schedule is the service's) and folders of
    // its own, so that both can run at once.
    SandboxServer second;
    if (!second.start()) {
        goals.check(QStringLiteral("reward: a second stand-in"), false, QStringLiteral("it did not start"));
        return;
    }
    QTemporaryDir homeA, homeB;
    const QString client = clientProgram(argc, argv);
    const QStringList sides{"claimable", "none"};
    struct Side {
        SandboxServer *server;
        Start start;
    };
    std::map<QString, Side> side{
        {"claimable",
         {&server, {"claimable", client, roomArguments(server), false, clientEnvironment(baseEnv, homeA)}}},
        {"none",
         {&second, {"none", client, roomArguments(second), false, clientEnvironment(baseEnv, homeB)}}}};
    for (const auto &[name, s] : side) {
        const QString flvUrl = s.server->baseUrl() + "/stream/10001/259.flv";
        answerStreamAddress(*s.server, [flvUrl] { return flvUrl; });
        const QJsonArray schedule =
            name == "claimable" ? QJsonArray{QJsonObject{{"wait", 0}, {"value", 10}}} : QJsonArray{};
        post(*s.server, "/sandbox/reward/schedule", QJsonObject{{"schedule", schedule}});
    }
    const QString chatRoom = QStringLiteral("chat10001");
    std::vector<QString> running;
    // The list fills once the client is in the chat room; lines sent before would reach nobody.
    const Prepare fillTheList = [&] {
        for (const QString &name : running) {
            ChatRelay *relay = ChatRelay::of(*side.at(name).server);
            if (!bench::waitFor([&] { return relay->memberCount(chatRoom) > 0; }, 10000))
                return false;
        }
        for (const QString &name : running)
            ChatRelay::of(*side.at(name).server)->flood(chatRoom, lines, 50);
        pump(qint64(lines) * 1000 / 50 + 500);
        return true;
    };

    std::map<Way, std::map<QString, std::vector<Run>>> runs;
    for (int round = 0; round < rounds; ++round) {
        for (const Way way : round % 2 == 0 ? std::vector{Way::InTurns, Way::AtOnce}
                                            : std::vector{Way::AtOnce, Way::InTurns}) {
            std::vector<std::vector<QString>> turns;
            // At once the side started second, its window beside the first, changes each round.
            if (way == Way::AtOnce)
                turns.push_back({sides[round % 2], sides[(round + 1) % 2]});
            else
                for (int k = 0; k < 2; ++k)
                    turns.push_back({sides[(round + k) % 2]});
            for (const std::vector<QString> &turn : turns) {
                std::printf("  round %d %-8s reward %s\n", round + 1, wayName(way),
                            qPrintable(QStringList(turn.begin(), turn.end()).join(" + ")));
                std::fflush(stdout);
                std::vector<Start> starts;
                for (const QString &name : turn) {
                    SandboxServer &s = *side.at(name).server;
                    post(s, "/sandbox/reward/reset", {});
                    // The last run's connection is gone before the next one joins.
                    ChatRelay *relay = ChatRelay::of(s);
                    bench::waitFor([&] { return relay->memberCount(chatRoom) == 0; }, 5000);
                    starts.push_back(side.at(name).start);
                    if (starts.size() > 1)
                        starts.back().moveTo = QPoint(400, 0);
                }
                running = turn;
                const std::vector<Run> r =
                    runSides(starts, baseEnv, seconds, kSettleSeconds, pictures, fillTheList);
                for (size_t i = 0; i < r.size(); ++i) {
                    std::printf("    %-9s %5.2f CPU-s/min  %5.0f pictures/min%s  load %s\n",
                                qPrintable(turn[i]), r[i].cpu_per_min, r[i].pictures_per_min,
                                r[i].ok ? "" : "  failed (did not start, fill its list or last)",
                                qPrintable(r[i].load));
                    runs[way][turn[i]].push_back(r[i]);
                }
            }
        }
    }

    std::printf("\n  %-9s %-10s %4s  %14s  %s\n", "way", "reward", "runs", "CPU-s/min p50", "each run");
    for (const Way way : {Way::InTurns, Way::AtOnce}) {
        std::map<QString, double> cpu;
        int failed = 0;
        for (const QString &name : sides) {
            std::vector<double> v;
            QStringList each;
            for (const Run &r : runs[way][name]) {
                if (!r.ok) {
                    ++failed;
                    each << QStringLiteral("failed");
                    continue;
                }
                v.push_back(r.cpu_per_min);
                each << QString::number(r.cpu_per_min, 'f', 2);
            }
            cpu[name] = bench::median(v);
            std::printf("  %-9s %-10s %4zu  %14.2f  %s\n", wayName(way), qPrintable(name), v.size(),
                        cpu[name], qPrintable(each.join(' ')));
        }
        cpuRatioGoal(goals,
                     QStringLiteral("reward claimable over a full chat list %1: CPU <= %2x none")
                         .arg(QLatin1String(wayName(way)))
                         .arg(kRewardGoal),
                     {"claimable", cpu["claimable"]}, {"none", cpu["none"]}, kRewardGoal,
                     QStringLiteral("%1 rounds of %2 s runs").arg(rounds).arg(seconds), failed);
    }
}
