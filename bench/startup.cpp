// The client's start against a bare Qt widgets window with one label (bench/anchors), both whole
// processes from exec, on one private X server, with the stand-in service in this process:
//   frame   exec to the first painted frame: the time Qt's painting log (qt.widgets.painting,
//           stamped with the monotonic clock) gives for the first flush of a top-level window.
//           The sides take turns in an order where each follows each (itself included) equally
//           often: a start runs faster right after one of the same program, so a plain rotation
//           of three sides gave the side that mostly followed the bare window some 15 ms more
//           with the very same program. One unmeasured start of each comes first, so all start
//           warm (the client with its caches of the last run).
//           Beside it, the CPU time of the main thread and of the whole process up to that line (the
//           process is stopped as the line arrives): figures a loaded machine moves less than the
//           wall time, which waits for the CPU as well
//   memory  resident memory after --idle-seconds (60) on the home tab, untouched, beside the bare
//           window started at the same moment; anonymous and file-backed parts shown apart
// Goals: first frame <= 1.05x the bare window's (medians), idle resident <= 2x. Failed starts are
// counted and kept in the figures as never-painted. The machine's load is printed with each figure.
// --client PROGRAM times another build of the client; --before PROGRAM adds a side, another build
// (say, before a change), in the same turns. --loads adds the bare window that first loads what the
// client loads before its first frame (its libraries, on a worker beside the application object,
// app/LaunchLoad.h): how much of the client's time those loads alone take.
//   bench_startup [--runs N] [--idle-seconds S] [--only frame,memory] [--client PROGRAM]
//                 [--before PROGRAM] [--loads]
#include "bench/BenchSupport.h"
#include "sandbox/SandboxServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kStartTimeout_ms = 15000;

struct Side {
    QString name;
    QString program;
    QStringList arguments;
};

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CPU milliseconds of a process's main thread (nanoseconds from the scheduler), and of the whole
// process, threads that have ended included (clock ticks, 10 ms each).
double mainThreadCpu_ms(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    return stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(0).toDouble() / 1e6 : NAN;
}

double processCpu_ms(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return NAN;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses: utime and stime are the 12th and 13th.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (f.value(11).toDouble() + f.value(12).toDouble()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

struct FirstPaint {
    double wall_ms = INFINITY;     // exec to the first flush of a top-level window (infinity: none came)
    double mainCpu_ms = INFINITY;  // the main thread's CPU time up to then
    double totalCpu_ms = INFINITY; // the whole process's
};

FirstPaint firstPaint(const Side &side, QProcessEnvironment env) {
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));
    static const QRegularExpression flush(QStringLiteral("(?m)^\\s*(\\d+\\.\\d+) Flushing top level"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray log;
    FirstPaint paint;
    const double start_ms = monotonicMs();
    process.start(side.program, side.arguments);
    bench::waitFor(
        [&] {
            log += process.readAllStandardError();
            const QRegularExpressionMatch m = flush.match(QString::fromUtf8(log));
            if (m.hasMatch()) {
                const qint64 pid = process.processId();
                ::kill(pid_t(pid), SIGSTOP);
                paint.wall_ms = m.captured(1).toDouble() * 1e3 - start_ms;
                paint.mainCpu_ms = mainThreadCpu_ms(pid);
                paint.totalCpu_ms = processCpu_ms(pid);
                ::kill(pid_t(pid), SIGCONT);
            }
            return m.hasMatch() || process.state() == QProcess::NotRunning;
        },
        kStartTimeout_ms);
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return paint;
}

// The order of the starts: a de Bruijn sequence of order 2 over the sides (0 0 1 0 2 1 1 2 2 for
// three: every ordered pair of sides, a side and itself included, comes once in each n * n starts),
// repeated until each side has `runs` starts.
std::vector<size_t> turnOrder(size_t sides, int runs) {
    std::vector<size_t> cycle;
    for (size_t a = 0; a < sides; ++a) {
        cycle.push_back(a);
        for (size_t b = a + 1; b < sides; ++b)
            cycle.insert(cycle.end(), {a, b});
    }
    std::vector<size_t> order;
    std::vector<int> count(sides, 0);
    for (size_t i = 0; order.size() < sides * size_t(runs); ++i) {
        const size_t side = cycle[i % cycle.size()];
        if (count[side] < runs) {
            ++count[side];
            order.push_back(side);
        }
    }
    return order;
}

double median(std::vector<double> v) {
    return bench::Samples::pct(std::move(v), 0.5);
}

struct Resident {
    double rss_mb = NAN, anon_mb = NAN, file_mb = NAN, shmem_mb = NAN;
};

Resident resident(qint64 pid) {
    Resident r;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        const double mb = f.value(1).toDouble() / 1024.0;
        if (f.value(0) == "VmRSS:")
            r.rss_mb = mb;
        else if (f.value(0) == "RssAnon:")
            r.anon_mb = mb;
        else if (f.value(0) == "RssFile:")
            r.file_mb = mb;
        else if (f.value(0) == "RssShmem:")
            r.shmem_mb = mb;
    }
    return r;
}

struct Goal {
    QString name;
    bool pass;
    QString figures;
};

QString option(int argc, char **argv, const char *name, const QString &fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = std::max(1, option(argc, argv, "--runs", "9").toInt());
    const int idleSeconds = std::max(1, option(argc, argv, "--idle-seconds", "60").toInt());
    const QStringList only = option(argc, argv, "--only", "frame,memory").split(QLatin1Char(','));
    bench::offscreenUnlessSet();
    QCoreApplication app(argc, argv);
    std::printf("load %s\n", qPrintable(bench::loadAverage()));

    const bench::PrivateDisplay x;
    if (x.display().isEmpty()) {
        std::printf("no private X server (install xvfb): nothing measured\n");
        return 1;
    }
    SandboxServer server;
    if (!server.start()) {
        std::printf("the stand-in service did not start\n");
        return 1;
    }
    // The client's own folders, kept across its runs (a start after the first is a warm one).
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString services =
        QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
    const QString client = option(argc, argv, "--client", dir + "/../zorv");
    std::vector<Side> sides{{"client", client, {"--services", services}},
                            {"bare window", dir + "/bench_anchor_bare_window", {}}};
    const QString before = option(argc, argv, "--before", QString());
    if (!before.isEmpty())
        sides.push_back({"before", before, {"--services", services}});
    if (std::find(argv + 1, argv + argc, std::string_view("--loads")) != argv + argc)
        sides.push_back({"bare + loads",
                         dir + "/bench_anchor_bare_window",
                         {QStringLiteral("--load-program"), QFileInfo(client).absolutePath()}});
    std::vector<Goal> goals;

    if (only.contains("frame")) {
        std::printf("\nexec -> first painted frame, %d runs per side alternated (one warm-up start each "
                    "first), load %s\n",
                    runs, qPrintable(bench::loadAverage()));
        for (const Side &side : sides)
            firstPaint(side, env);
        std::map<QString, std::vector<double>> times, mainCpu, totalCpu;
        std::map<QString, int> failed;
        std::map<QString, int> started;
        for (const size_t turn : turnOrder(sides.size(), runs)) {
            const Side &side = sides[turn];
            const int run = started[side.name]++;
            const FirstPaint paint = firstPaint(side, env);
            const double ms = paint.wall_ms;
            times[side.name].push_back(ms);
            mainCpu[side.name].push_back(paint.mainCpu_ms);
            totalCpu[side.name].push_back(paint.totalCpu_ms);
            if (std::isinf(ms))
                ++failed[side.name];
            std::printf("  run %2d %-12s %s   load %s\n", run + 1, qPrintable(side.name),
                        std::isinf(ms)
                            ? "no frame"
                            : qPrintable(QString("%1 ms (CPU: main thread %2 ms, whole process %3 ms)")
                                             .arg(ms, 0, 'f', 0)
                                             .arg(paint.mainCpu_ms, 0, 'f', 0)
                                             .arg(paint.totalCpu_ms, 0, 'f', 0)),
                        qPrintable(bench::loadAverage()));
            std::fflush(stdout);
        }
        for (const Side &side : sides)
            std::printf(
                "  %-12s median %6.0f ms  p95 %6.0f ms  failed %d of %d  (%.2fx the bare window)\n"
                "  %-12s CPU to the frame, medians: main thread %4.0f ms (%.2fx), whole process %4.0f ms "
                "(%.2fx)\n",
                qPrintable(side.name), median(times[side.name]), bench::Samples::pct(times[side.name], 0.95),
                failed[side.name], runs, median(times[side.name]) / median(times["bare window"]), "",
                median(mainCpu[side.name]), median(mainCpu[side.name]) / median(mainCpu["bare window"]),
                median(totalCpu[side.name]), median(totalCpu[side.name]) / median(totalCpu["bare window"]));
        const double ours = median(times["client"]), bare = median(times["bare window"]);
        goals.push_back({"first painted frame <= 1.05x the bare window",
                         ours / bare <= 1.05 && failed["client"] == 0,
                         QString("client %1 ms, bare window %2 ms: %3x; client failed %4 of %5; load %6")
                             .arg(ours, 0, 'f', 0)
                             .arg(bare, 0, 'f', 0)
                             .arg(ours / bare, 0, 'f', 2)
                             .arg(failed["client"])
                             .arg(runs)
                             .arg(bench::loadAverage())});
    }

    if (only.contains("memory")) {
        std::printf("\nidle resident memory after %d s, both sides started together, load %s\n", idleSeconds,
                    qPrintable(bench::loadAverage()));
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const Side &side : sides) {
            // Two clients at once (--before) each need a runtime folder of their own: in a shared one
            // the second would hand its start to the first (one client per user) and end.
            QProcessEnvironment sideEnv = env;
            const QString runtime = home.filePath(QStringLiteral("run-") + QString::number(processes.size()));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            sideEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(sideEnv);
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(QProcess::nullDevice());
            p->start(side.program, side.arguments);
            processes.push_back(std::move(p));
        }
        bench::waitFor([] { return false; }, idleSeconds * 1000);
        std::map<QString, Resident> use;
        for (size_t i = 0; i < sides.size(); ++i) {
            const bool running = processes[i]->state() == QProcess::Running;
            const Resident r = running ? resident(processes[i]->processId()) : Resident{};
            use[sides[i].name] = r;
            std::printf("  %-12s %s\n", qPrintable(sides[i].name),
                        running
                            ? qPrintable(QString("resident %1 MB: anonymous %2, files %3, shared memory %4")
                                             .arg(r.rss_mb, 0, 'f', 1)
                                             .arg(r.anon_mb, 0, 'f', 1)
                                             .arg(r.file_mb, 0, 'f', 1)
                                             .arg(r.shmem_mb, 0, 'f', 1))
                            : "failed: it ended before the time was up");
            processes[i]->terminate();
            if (!processes[i]->waitForFinished(5000))
                processes[i]->kill();
        }
        const double ours = use["client"].rss_mb, bare = use["bare window"].rss_mb;
        goals.push_back({QString("idle resident at %1 s <= 2x the bare window").arg(idleSeconds),
                         !std::isnan(ours) && !std::isnan(bare) && ours / bare <= 2.0,
                         QString("client %1 MB, bare window %2 MB: %3x; load %4")
                             .arg(ours, 0, 'f', 1)
                             .arg(bare, 0, 'f', 1)
                             .arg(ours / bare, 0, 'f', 2)
                             .arg(bench::loadAverage())});
    }

    std::printf("\nGoals:\n");
    for (const Goal &g : goals)
        std::printf("  %-46s %s  (%s)\n", qPrintable(g.name), g.pass ? "PASS" : "FAIL",
                    qPrintable(g.figures));
    std::printf("load %s\n", qPrintable(bench::loadAverage()));
    return 0;
}
