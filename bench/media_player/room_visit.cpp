// The whole client in a room against mpv: see room_visit.h.
//
// Each case opens room 10001 in the client (a launch address, against the in-process stand-in,
// in folders of its own) and plays the same stream in mpv (`--vo=x11`, its cheapest output
// here) in a window of the player's size: 375x211 inline, 667x375 after a turn to landscape
// (Ctrl+Left through xdotool). Streams: the stand-in's live FLV that the client asks for, and
// 720p25 over RTMP (the stand-in's stream address answers the RTMP feed). The sides take turns,
// the first side changing each round. The watching reward is reset before each run of the
// client and turns claimable (and shakes) inside the run: after a third of a short run, and at
// 180 s, as the sample data has it, in runs of 240 s and more.
// The default run is long enough to decide: over windows of some 10 s a side's CPU moves by a
// tenth or more from run to run (the inline FLV case read 1.11x mpv on 9 s and 0.75x on 40 s).
// Each RTMP start waits a random pause first, so that the sides do not start at the same point of
// the keyframe cycle run after run. A run of four minutes or more also prints each minute's CPU
// against mpv's same minute, and its goal is every minute at most 0.8x mpv's.
//
// The reward case (runRewardRoom) keeps mpv out: the whole client in room 10001 (the stand-in's
// FLV, inline) with a full chat list, once with the watching reward claimable from the start (the
// stand-in's schedule with a wait of 0: it shakes all the while) and once without the reward (an
// empty schedule: the room shows none), in turns, the first side changing each round.
#include "room_visit.h"

#include "bench/BenchSupport.h"
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include <unistd.h>

namespace {

// A visit this long sees the reward turn claimable (at 180 s), and each of its minutes is held to
// the goal below.
constexpr int kWholeVisitSeconds = 240;
constexpr double kMinuteGoal = 0.8;

// Resident memory in MiB.
double rssMb(const bench::ProcessUse &u) {
    return double(u.rss_bytes) / 1048576.0;
}

// Waits while the in-process stand-in answers: the client and mpv fetch from it.
void pump(qint64 ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, ms - t.elapsed())));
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

// Turns the client's phone to landscape; whether its window is landscape afterwards.
bool turnToLandscape(const QProcessEnvironment &env, qint64 pid) {
    const QString window =
        xdotool(env, {"search", "--onlyvisible", "--pid", QString::number(pid)}).section('\n', 0, 0);
    if (window.isEmpty())
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 0)
            xdotool(env, {"key", "--window", window, "ctrl+Left"});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000) {
            const QString g = xdotool(env, {"getwindowgeometry", window});
            if (g.contains(QLatin1String("667x375")))
                return true;
            pump(200);
        }
    }
    return false;
}

struct Run {
    bool ok = false;
    double cpu_per_min = 0; // CPU-s per minute over the measured time
    std::vector<double> perMinute;
    double rssStart = 0, rssEnd = 0, rssMax = 0;
    QString load; // at the end
};

struct Case {
    QString name;
    bool rtmp;
    bool landscape;
};

// One side for `seconds`, measured from `settle_s`; each minute's CPU printed with the load.
// `prepare`, when given, runs once the process started (and turned), before the measure: a run
// whose preparation failed counts as failed.
using Prepare = std::function<bool()>;
Run runSide(const QString &label, const QString &program, const QStringList &args,
            const QProcessEnvironment &env, bool landscape, int seconds, int settle_s,
            const Prepare &prepare = {}) {
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return run;
    QElapsedTimer clock;
    clock.start();
    bool turned = true;
    if (landscape) {
        pump(2500);
        turned = turnToLandscape(env, process.processId());
    }
    const bool prepared = !prepare || prepare();
    if (!prepared)
        std::printf("    %-6s could not be prepared\n", qPrintable(label));
    pump(qint64(settle_s) * 1000 - clock.elapsed());
    bench::ProcessUse start = bench::processUse(process.processId()), minuteStart = start;
    const double t0 = double(clock.elapsed()) / 1000;
    double minuteT = t0;
    run.rssMax = run.rssStart = rssMb(start);
    while (clock.elapsed() < qint64(seconds) * 1000 && process.state() == QProcess::Running) {
        pump(std::clamp<qint64>(qint64(seconds) * 1000 - clock.elapsed(), 1, 1000));
        const bench::ProcessUse now = bench::processUse(process.processId());
        run.rssMax = std::max(run.rssMax, rssMb(now));
        const double t = double(clock.elapsed()) / 1000;
        if (t - minuteT >= 60 || clock.elapsed() >= qint64(seconds) * 1000) {
            run.perMinute.push_back((now.cpu_s - minuteStart.cpu_s) / (t - minuteT) * 60);
            std::printf("    %-6s %4.0f-%4.0f s  %5.2f CPU-s/min  resident %6.1f MB  load %s\n",
                        qPrintable(label), minuteT, t, run.perMinute.back(), rssMb(now),
                        qPrintable(bench::loadAverage()));
            std::fflush(stdout);
            minuteStart = now;
            minuteT = t;
        }
    }
    const bench::ProcessUse end = bench::processUse(process.processId());
    const double wall = double(clock.elapsed()) / 1000 - t0;
    run.ok = turned && prepared && process.state() == QProcess::Running && rssMb(end) > 0;
    if (!turned)
        std::printf("    %-6s did not turn to landscape (is xdotool installed?)\n", qPrintable(label));
    process.kill();
    process.waitForFinished(5000);
    run.cpu_per_min = (end.cpu_s - start.cpu_s) / wall * 60;
    run.rssEnd = rssMb(end);
    run.load = bench::loadAverage();
    return run;
}

double median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

} // namespace

void runRoomVisit(int argc, char **argv, SandboxServer &server, const QString &display,
                  const QProcessEnvironment &baseEnv, const QString &rtmp720Url,
                  bench::RandomPause &rtmpPause, bench::Goals &goals) {
    const int seconds = std::max(10, option(argc, argv, "--room-seconds", 45));
    const int rounds = std::max(1, option(argc, argv, "--room-rounds", 1));
    std::printf(
        "\nRoom 10001: the whole client against mpv (--vo=x11), %d s per side and case (CPU from 3 s, "
        "6 s in landscape, to the end), %d round(s), load %s\n",
        seconds, rounds, qPrintable(bench::loadAverage()));
    if (display.isEmpty()) {
        std::printf("  skipped: no X server (install Xvfb) to show the windows on\n");
        goals.check(QStringLiteral("room: an X server to show the windows on"), false,
                    QStringLiteral("install Xvfb"));
        return;
    }
    const QString client = clientProgram(argc, argv);
    const bool haveMpv = !QStandardPaths::findExecutable("mpv").isEmpty();
    const bool haveXdotool = !QStandardPaths::findExecutable("xdotool").isEmpty();
    if (!haveMpv)
        std::printf("  mpv is not installed (apt-get install mpv): no anchor, every goal fails\n");

    QTemporaryDir home;
    const QProcessEnvironment env = clientEnvironment(baseEnv, home);
    const QStringList clientArgs = roomArguments(server);
    // Room 10001's first stream address, as the client chooses it (its default quality).
    QString flvUrl = server.baseUrl() + "/stream/10001/259.flv";

    std::vector<Case> cases{{"flv 375x211", false, false}, {"flv 667x375", false, true}};
    if (!rtmp720Url.isEmpty())
        cases.insert(cases.end(), {{"rtmp720 375x211", true, false}, {"rtmp720 667x375", true, true}});
    else
        std::printf("  rtmp: skipped (no RTMP server)\n");
    // --room-cases A,B keeps the cases whose name holds A or B ("375x211": the portrait room).
    if (const QString keep = textOption(argc, argv, "--room-cases"); !keep.isEmpty()) {
        const QStringList parts = keep.split(',', Qt::SkipEmptyParts);
        std::erase_if(cases, [&](const Case &c) {
            return std::none_of(parts.begin(), parts.end(),
                                [&](const QString &p) { return c.name.contains(p); });
        });
    }
    if (!haveXdotool) {
        std::printf("  landscape: skipped (apt-get install xdotool)\n");
        std::erase_if(cases, [](const Case &c) { return c.landscape; });
    }

    // While `rtmp` is set the room's stream address is the RTMP feed.
    bool rtmp = false;
    answerStreamAddress(server, [&] { return rtmp ? rtmp720Url : flvUrl; });
    const QJsonArray schedule =
        seconds >= kWholeVisitSeconds
            ? QJsonArray{QJsonObject{{"wait", 180}, {"value", 10}}}
            : QJsonArray{QJsonObject{{"wait", std::max(2, seconds / 3)}, {"value", 10}}};

    std::map<QString, std::map<QString, std::vector<Run>>> runs; // case -> side -> runs
    for (int round = 0; round < rounds; ++round) {
        for (const Case &c : cases) {
            rtmp = c.rtmp;
            const int settle = c.landscape ? 6 : 3;
            for (int k = 0; k < 2; ++k) {
                const bool ours = (round + k) % 2 == 0;
                if (!ours && !haveMpv)
                    continue;
                const int pause = c.rtmp ? rtmpPause.nextMs() : 0;
                std::printf("  round %d %-16s %s%s\n", round + 1, qPrintable(c.name), ours ? "client" : "mpv",
                            pause ? qPrintable(QStringLiteral(" (after a pause of %1 ms)").arg(pause)) : "");
                std::fflush(stdout);
                pump(pause);
                Run r;
                if (ours) {
                    post(server, "/sandbox/reward/schedule", QJsonObject{{"schedule", schedule}});
                    post(server, "/sandbox/reward/reset", {});
                    r = runSide("client", client, clientArgs, env, c.landscape, seconds, settle);
                } else {
                    const QSize size = c.landscape ? QSize(667, 375) : QSize(375, 211);
                    r = runSide("mpv", "mpv",
                                {"--no-config", "--no-terminal", "--osc=no", "--vo=x11", "--aid=no",
                                 QStringLiteral("--geometry=%1x%2").arg(size.width()).arg(size.height()),
                                 c.rtmp ? rtmp720Url : flvUrl},
                                env, false, seconds, settle);
                }
                if (!r.ok)
                    std::printf("    failed (did not start, turn or last)\n");
                runs[c.name][ours ? "client" : "mpv"].push_back(r);
            }
        }
    }

    std::printf("\n  %-16s %-7s %4s  %14s  %-26s %s\n", "case", "side", "runs", "CPU-s/min p50",
                "resident p50 start -> end", "load at the end");
    for (const Case &c : cases) {
        std::map<QString, double> cpu;
        int failed = 0;
        for (const char *side : {"client", "mpv"}) {
            std::vector<double> v, r0, r1;
            QString load;
            for (const Run &r : runs[c.name][side]) {
                if (!r.ok) {
                    ++failed;
                    continue;
                }
                v.push_back(r.cpu_per_min);
                r0.push_back(r.rssStart);
                r1.push_back(r.rssEnd);
                load = r.load;
            }
            cpu[side] = median(v);
            std::printf("  %-16s %-7s %4zu  %14.2f  %8.1f -> %8.1f MB      %s\n", qPrintable(c.name), side,
                        v.size(), cpu[side], median(r0), median(r1), qPrintable(load));
        }
        cpuRatioGoal(goals, QStringLiteral("room %1 CPU <= 1.0x mpv").arg(c.name), {"client", cpu["client"]},
                     {"mpv", cpu["mpv"]}, 1.0, QStringLiteral("%1 s runs").arg(seconds), failed);
        // Each minute against mpv's same minute (medians over the rounds): what a visit costs
        // once the reward can be claimed, not only on the whole.
        double worst = 0;
        QStringList minutes;
        for (size_t m = 0;; ++m) {
            std::map<QString, std::vector<double>> at;
            for (const char *side : {"client", "mpv"})
                for (const Run &r : runs[c.name][side])
                    if (r.ok && m < r.perMinute.size())
                        at[side].push_back(r.perMinute[m]);
            if (at["client"].empty() || at["mpv"].empty())
                break;
            const double minuteRatio = median(at["client"]) / median(at["mpv"]);
            worst = std::max(worst, minuteRatio);
            minutes << QString::number(minuteRatio, 'f', 2);
        }
        std::printf("  %-16s client/mpv by minute: %s\n", qPrintable(c.name), qPrintable(minutes.join(' ')));
        if (seconds >= kWholeVisitSeconds)
            goals.check(QStringLiteral("room %1 every minute <= %2x mpv").arg(c.name).arg(kMinuteGoal),
                        failed == 0 && !minutes.isEmpty() && worst <= kMinuteGoal,
                        QStringLiteral("worst minute %1x (%2); failed runs %3")
                            .arg(worst, 0, 'f', 2)
                            .arg(minutes.join(' '))
                            .arg(failed));
    }
}

void runRewardRoom(int argc, char **argv, SandboxServer &server, const QString &display,
                   const QProcessEnvironment &baseEnv, bench::Goals &goals) {
    const int seconds = std::max(20, option(argc, argv, "--reward-seconds", 60));
    const int rounds = std::max(1, option(argc, argv, "--reward-rounds", 3));
    const int lines = std::max(1, option(argc, argv, "--reward-lines", 60));
    constexpr int kSettleSeconds = 12; // the room open, the chat joined and its lines in
    std::printf("\nRoom 10001 with %d chat lines, the watching reward claimable against no reward: the whole "
                "client, %d s per side (CPU from %d s), %d round(s), load %s\n",
                lines, seconds, kSettleSeconds, rounds, qPrintable(bench::loadAverage()));
    if (display.isEmpty()) {
        std::printf("  skipped: no X server (install Xvfb) to show the windows on\n");
        goals.check(QStringLiteral("reward: an X server to show the windows on"), false,
                    QStringLiteral("install Xvfb"));
        return;
    }
    QTemporaryDir home;
    const QProcessEnvironment env = clientEnvironment(baseEnv, home);
    const QString client = clientProgram(argc, argv);
    const QString flvUrl = server.baseUrl() + "/stream/10001/259.flv";
    answerStreamAddress(server, [flvUrl] { return flvUrl; });
    ChatRelay *relay = ChatRelay::of(server);
    const QString chatRoom = QStringLiteral("chat10001");
    // The list fills once the client is in the chat room; lines sent before would reach nobody.
    const Prepare fillTheList = [&] {
        if (!bench::waitFor([&] { return relay->memberCount(chatRoom) > 0; }, 10000))
            return false;
        relay->flood(chatRoom, lines, 50);
        pump(qint64(lines) * 1000 / 50 + 500);
        return true;
    };

    const QStringList sides{"claimable", "none"};
    std::map<QString, std::vector<Run>> runs;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const QString side = sides[(round + k) % 2];
            std::printf("  round %d reward %s\n", round + 1, qPrintable(side));
            std::fflush(stdout);
            const QJsonArray schedule =
                side == "claimable" ? QJsonArray{QJsonObject{{"wait", 0}, {"value", 10}}} : QJsonArray{};
            post(server, "/sandbox/reward/schedule", QJsonObject{{"schedule", schedule}});
            post(server, "/sandbox/reward/reset", {});
            // The last run's connection is gone before the next one joins.
            bench::waitFor([&] { return relay->memberCount(chatRoom) == 0; }, 5000);
            Run r = runSide(side, client, roomArguments(server), env, false, seconds, kSettleSeconds,
                            fillTheList);
            std::printf("    %-9s %5.2f CPU-s/min%s  load %s\n", qPrintable(side), r.cpu_per_min,
                        r.ok ? "" : "  failed (did not start, fill its list or last)", qPrintable(r.load));
            runs[side].push_back(r);
        }
    }

    std::map<QString, double> cpu;
    int failed = 0;
    std::printf("\n  %-10s %4s  %14s  %s\n", "reward", "runs", "CPU-s/min p50", "each run");
    for (const QString &side : sides) {
        std::vector<double> v;
        QStringList each;
        for (const Run &r : runs[side]) {
            if (!r.ok) {
                ++failed;
                each << QStringLiteral("failed");
                continue;
            }
            v.push_back(r.cpu_per_min);
            each << QString::number(r.cpu_per_min, 'f', 2);
        }
        cpu[side] = median(v);
        std::printf("  %-10s %4zu  %14.2f  %s\n", qPrintable(side), v.size(), cpu[side],
                    qPrintable(each.join(' ')));
    }
    cpuRatioGoal(goals, QStringLiteral("reward claimable over a full chat list: CPU <= 1.10x none"),
                 {"claimable", cpu["claimable"]}, {"none", cpu["none"]}, 1.10,
                 QStringLiteral("%1 rounds of %2 s runs").arg(rounds).arg(seconds), failed);
}
