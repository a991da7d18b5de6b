// The client's start against a bare Qt widgets window with one label (bench/anchors), both whole
// processes from exec, on one private X server and session bus, as on a desktop (the server keeps
// running as programs come and go: one that starts over when its last program leaves added some
// 70 ms to every start measured before, the same for both sides), with the stand-in service in
// this process:
//   frame   exec to the first painted frame: the moment the X server tells this benchmark of the
//           first drawing into a new top-level window (the DAMAGE extension), which asks nothing of
//           the program measured (a log of its own would cost it the writing). The client's first
//           frame is its launch screen (the picture of its shell from the last start, a window of
//           role "launch-screen"): beside it, the shell's own first frame in its own window.
//           The goal is on the shell's own first frame, the live program, not on the picture of it.
//           The sides take turns in an order where each follows each (itself included) equally
//           often: a start runs faster right after one of the same program, so a plain rotation
//           of three sides gave the side that mostly followed the bare window some 15 ms more
//           with the very same program. One unmeasured start of each comes first, so all start
//           warm (the client with its caches of the last run).
//           Beside it, the CPU time of the main thread and of the whole process up to that moment
//           (the process is stopped as the news arrives): figures a loaded machine moves less than
//           the wall time, which waits for the CPU as well
//   memory  resident memory after --idle-seconds (60) on the home tab, untouched, beside the bare
//           window started at the same moment; anonymous and file-backed parts shown apart
// Goals: the shell's own first frame <= 1.05x the bare window's first frame (medians), idle resident
// <= 1.8x, and with --before the shell's own first frame <= 1.05x before's. Failed starts (no frame,
// or none of the shell's) are counted and kept in the figures as never-painted, and any side's
// failed start fails the run; a FAIL exits 1. The machine's load is printed with each figure.
// --client PROGRAM times another build of the client; --before PROGRAM adds a side, another build
// (say, before a change), in the same turns, and --side NAME=PROGRAM (repeatable) more of them; each
// side has folders of its own. --sets N measures the frame N times over (each set its own turns and
// warm-up starts) and ends with each side's median of each set: the spread between sets is most of
// what separates two builds. --loads adds the bare window that first loads what the client loads
// before its shell's first frame (its libraries, on a worker beside the application object,
// app/LaunchLoad.h): how much of the client's time those loads alone take.
//   bench_startup [--runs N] [--sets N] [--idle-seconds S] [--only frame,memory] [--client PROGRAM]
//                 [--before PROGRAM] [--side NAME=PROGRAM]... [--loads]
#include "bench/BenchSupport.h"
#include "sandbox/SandboxServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "XDamage.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kStartTimeout_ms = 15000;
// The client idle on its home tab holds at most this much of a bare window's resident memory.
constexpr double kIdleMemoryGoal = 1.8;

struct Side {
    QString name;
    QString program;
    QStringList arguments;
    QProcessEnvironment env; // with folders of its own (see main)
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
    double wall_ms = INFINITY;  // exec to the first flush of a top-level window (infinity: none came)
    double shell_ms = INFINITY; // exec to the shell's own first frame, after a launch screen's (or the same)
    double mainCpu_ms = INFINITY;  // the main thread's CPU time up to then
    double totalCpu_ms = INFINITY; // the whole process's
};

// A connection to the private X server that hears of each top-level window made and of the first
// drawing into it.
class FrameWatch {
public:
    explicit FrameWatch(const QString &display) {
        const bench::DamageConnection c = bench::connectForDamage(display);
        m_connection = c.connection;
        m_damageNotify = c.damageNotify;
        m_ready = c.ready;
    }
    ~FrameWatch() { xcb_disconnect(m_connection); }
    FrameWatch(const FrameWatch &) = delete;
    FrameWatch &operator=(const FrameWatch &) = delete;
    bool ready() const { return m_ready; }

    // Forgets what came before (the windows of earlier starts).
    void reset() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    struct Drawing {
        double at_ms = INFINITY; // monotonic; infinity when none came
        xcb_window_t window = XCB_NONE;
    };

    // The first drawing into a top-level window made since reset() (other than `besides`): when it
    // was heard of, and into which. None when none came within `timeout_ms` or `ended()` said the
    // program ended.
    Drawing waitForFirstDrawing(const std::function<bool()> &ended, int timeout_ms,
                                xcb_window_t besides = XCB_NONE) {
        const double deadline = monotonicMs() + timeout_ms;
        while (monotonicMs() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    // Told of every drawing that makes its damage non-empty: once, as nothing repairs it.
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    xcb_damage_create(m_connection, xcb_generate_id(m_connection), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(m_connection);
                } else if (type == m_damageNotify) {
                    const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    const Drawing drawing{monotonicMs(), damage->drawable};
                    std::free(event);
                    if (drawing.window != besides)
                        return drawing;
                    continue;
                }
                std::free(event);
            }
            if (xcb_connection_has_error(m_connection) || ended())
                return {};
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, 20);
        }
        return {};
    }

    // The window's role (WM_WINDOW_ROLE), empty when it has none.
    QByteArray role(xcb_window_t window) {
        if (m_roleAtom == XCB_NONE) {
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, 14, "WM_WINDOW_ROLE"), nullptr);
            if (!atom)
                return {};
            m_roleAtom = atom->atom;
            std::free(atom);
        }
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_roleAtom, XCB_ATOM_STRING, 0, 64),
            nullptr);
        if (!reply)
            return {};
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    uint8_t m_damageNotify = 0;
    xcb_atom_t m_roleAtom = XCB_NONE;
    bool m_ready = false;
};

FirstPaint firstPaint(FrameWatch &watch, const Side &side) {
    QProcess process;
    process.setProcessEnvironment(side.env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    FirstPaint paint;
    watch.reset();
    const double start_ms = monotonicMs();
    process.start(side.program, side.arguments);
    const auto ended = [&process] {
        process.waitForFinished(0);
        return process.state() == QProcess::NotRunning;
    };
    const FrameWatch::Drawing frame = watch.waitForFirstDrawing(ended, kStartTimeout_ms);
    if (!std::isinf(frame.at_ms)) {
        const qint64 pid = process.processId();
        ::kill(pid_t(pid), SIGSTOP);
        paint.wall_ms = frame.at_ms - start_ms;
        paint.mainCpu_ms = mainThreadCpu_ms(pid);
        paint.totalCpu_ms = processCpu_ms(pid);
        ::kill(pid_t(pid), SIGCONT);
        // After a launch screen (the client's picture of its shell), the shell's own window.
        paint.shell_ms = paint.wall_ms;
        if (watch.role(frame.window) == "launch-screen")
            paint.shell_ms =
                watch.waitForFirstDrawing(ended, kStartTimeout_ms, frame.window).at_ms - start_ms;
    }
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

// One set of starts: each side `runs` times in turns (after one warm-up start each), with each
// start's line and each side's medians printed.
struct FrameSet {
    std::map<QString, std::vector<double>> times, shellTimes;
    std::map<QString, int> failed;
};

FrameSet measureFrames(FrameWatch &watch, const std::vector<Side> &sides, int runs) {
    for (const Side &side : sides)
        firstPaint(watch, side);
    FrameSet set;
    std::map<QString, std::vector<double>> mainCpu, totalCpu;
    std::map<QString, int> started;
    for (const size_t turn : turnOrder(sides.size(), runs)) {
        const Side &side = sides[turn];
        const int run = started[side.name]++;
        const FirstPaint paint = firstPaint(watch, side);
        const double ms = paint.wall_ms;
        set.times[side.name].push_back(ms);
        set.shellTimes[side.name].push_back(paint.shell_ms);
        mainCpu[side.name].push_back(paint.mainCpu_ms);
        totalCpu[side.name].push_back(paint.totalCpu_ms);
        if (std::isinf(ms) || std::isinf(paint.shell_ms))
            ++set.failed[side.name];
        std::printf("  run %2d %-14s %s   load %s\n", run + 1, qPrintable(side.name),
                    std::isinf(ms)
                        ? "no frame"
                        : qPrintable(QString("%1 ms%4 (CPU: main thread %2 ms, whole process %3 ms)")
                                         .arg(ms, 0, 'f', 0)
                                         .arg(paint.mainCpu_ms, 0, 'f', 0)
                                         .arg(paint.totalCpu_ms, 0, 'f', 0)
                                         .arg(paint.shell_ms == ms ? QString()
                                                                   : QString(", the shell's own %1 ms")
                                                                         .arg(paint.shell_ms, 0, 'f', 0))),
                    qPrintable(bench::loadAverage()));
        std::fflush(stdout);
    }
    const std::vector<double> &bare = set.times["bare window"];
    for (const Side &side : sides)
        std::printf("  %-14s median %6.0f ms  p95 %6.0f ms  failed %d of %d  (%.2fx the bare window)\n"
                    "  %-14s CPU to the frame, medians: main thread %4.0f ms (%.2fx), whole process %4.0f ms "
                    "(%.2fx)\n",
                    qPrintable(side.name), bench::median(set.times[side.name]),
                    bench::quantile(set.times[side.name], 0.95), set.failed[side.name], runs,
                    bench::median(set.times[side.name]) / bench::median(bare), "",
                    bench::median(mainCpu[side.name]),
                    bench::median(mainCpu[side.name]) / bench::median(mainCpu["bare window"]),
                    bench::median(totalCpu[side.name]),
                    bench::median(totalCpu[side.name]) / bench::median(totalCpu["bare window"]));
    for (const Side &side : sides) {
        if (set.shellTimes[side.name] != set.times[side.name])
            std::printf("  %-14s after its launch screen, the shell's own first frame: median %6.0f ms  p95 "
                        "%6.0f ms (%.2fx the bare window)\n",
                        qPrintable(side.name), bench::median(set.shellTimes[side.name]),
                        bench::quantile(set.shellTimes[side.name], 0.95),
                        bench::median(set.shellTimes[side.name]) / bench::median(bare));
    }
    return set;
}

QString option(int argc, char **argv, const char *name, const QString &fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = std::max(1, option(argc, argv, "--runs", "9").toInt());
    const int sets = std::max(1, option(argc, argv, "--sets", "1").toInt());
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
    const bench::PrivateSessionBus bus;
    if (bus.address().isEmpty()) {
        std::printf("no private session bus (install dbus-daemon): nothing measured\n");
        return 1;
    }
    SandboxServer server;
    if (!server.start()) {
        std::printf("the stand-in service did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // Each side's own folders, kept across its runs (a start after the first is a warm one): two
    // builds of the client in one cache folder would each find the other's launch screen picture,
    // of another build, and start without one.
    QTemporaryDir home;
    const auto withOwnFolders = [&home, &env](const QString &sideName) {
        QProcessEnvironment sideEnv = env;
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = home.filePath(sideName + QLatin1Char('/') + QLatin1String(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            sideEnv.insert(QString::fromLatin1(name), folder);
        }
        return sideEnv;
    };
    const QString dir = QCoreApplication::applicationDirPath();
    const QString services =
        QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
    const QString client = option(argc, argv, "--client", dir + "/../zorv");
    std::vector<Side> sides{{"client", client, {"--services", services}, {}},
                            {"bare window", dir + "/bench_anchor_bare_window", {}, {}}};
    const QString before = option(argc, argv, "--before", QString());
    if (!before.isEmpty())
        sides.push_back({"before", before, {"--services", services}, {}});
    // --side NAME=PROGRAM, repeatable: more builds of the client in the same turns.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--side") != 0)
            continue;
        const QString sideArgument = QString::fromLocal8Bit(argv[i + 1]);
        const qsizetype equals = sideArgument.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            std::printf("--side wants NAME=PROGRAM, not %s\n", qPrintable(sideArgument));
            return 1;
        }
        sides.push_back(
            {sideArgument.left(equals), sideArgument.mid(equals + 1), {"--services", services}, {}});
    }
    if (std::find(argv + 1, argv + argc, std::string_view("--loads")) != argv + argc) {
        sides.push_back({"bare + loads",
                         dir + "/bench_anchor_bare_window",
                         {QStringLiteral("--load-program"), QFileInfo(client).absolutePath()},
                         {}});
    }
    for (size_t i = 0; i < sides.size(); ++i)
        sides[i].env = withOwnFolders(QStringLiteral("side-%1").arg(i));
    bench::Goals goals;

    if (only.contains("frame")) {
        FrameWatch watch(x.display());
        if (!watch.ready()) {
            std::printf("the X server's DAMAGE extension is not there: nothing measured\n");
            return 1;
        }
        std::map<QString, std::vector<double>> setMedians, setShellMedians;
        std::map<QString, int> failed;
        for (int set = 1; set <= sets; ++set) {
            std::printf(
                "\nexec -> first painted frame, set %d of %d, %d runs per side alternated (one warm-up "
                "start each first), load %s\n",
                set, sets, runs, qPrintable(bench::loadAverage()));
            const FrameSet result = measureFrames(watch, sides, runs);
            for (const Side &side : sides) {
                setMedians[side.name].push_back(bench::median(result.times.at(side.name)));
                setShellMedians[side.name].push_back(bench::median(result.shellTimes.at(side.name)));
                failed[side.name] += result.failed.count(side.name) ? result.failed.at(side.name) : 0;
            }
        }
        const auto mean = [](const std::vector<double> &v) {
            double sum = 0;
            for (const double x : v)
                sum += x;
            return sum / double(v.size());
        };
        const double bare = mean(setMedians["bare window"]);
        if (sets > 1) {
            std::printf("\nmedians of each set (ms), and their mean:\n");
            for (const Side &side : sides) {
                const auto row = [&](const char *what, const std::vector<double> &medians) {
                    QString cells;
                    for (const double m : medians)
                        cells += QString::asprintf(" %6.0f", m);
                    std::printf("  %-14s %-12s%s   mean %6.1f (%.2fx the bare window)\n",
                                qPrintable(side.name), what, qPrintable(cells), mean(medians),
                                mean(medians) / bare);
                };
                row("frame", setMedians[side.name]);
                if (setShellMedians[side.name] != setMedians[side.name])
                    row("shell's own", setShellMedians[side.name]);
            }
        }
        const double ours = mean(setMedians["client"]);
        const double shell = mean(setShellMedians["client"]);
        goals.check(
            "the shell's own first frame <= 1.05x the bare window",
            shell / bare <= 1.05 && failed["client"] == 0,
            QString("client %1 ms, bare window %2 ms: %3x; client failed %4 of %5; its launch screen's frame "
                    "%6 ms, %7x")
                .arg(shell, 0, 'f', 0)
                .arg(bare, 0, 'f', 0)
                .arg(shell / bare, 0, 'f', 2)
                .arg(failed["client"])
                .arg(runs * sets)
                .arg(ours, 0, 'f', 0)
                .arg(ours / bare, 0, 'f', 2));
        if (setShellMedians.count("before")) {
            // A build compared with the one before it: the live shell may come at most 5% later.
            const double beforeShell = mean(setShellMedians["before"]);
            goals.check("the shell's own first frame <= 1.05x before's", shell / beforeShell <= 1.05,
                        QString("client %1 ms, before %2 ms: %3x")
                            .arg(shell, 0, 'f', 0)
                            .arg(beforeShell, 0, 'f', 0)
                            .arg(shell / beforeShell, 0, 'f', 2));
        }
        for (const Side &side : sides)
            if (side.name != QLatin1String("client"))
                goals.runs(side.name + QStringLiteral(" starts"), failed[side.name], qsizetype(runs) * sets);
    }

    if (only.contains("memory")) {
        std::printf("\nidle resident memory after %d s, both sides started together, load %s\n", idleSeconds,
                    qPrintable(bench::loadAverage()));
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const Side &side : sides) {
            // Two clients at once (--before) each have a runtime folder of their own: in a shared one
            // the second would hand its start to the first (one client per user) and end.
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(side.env);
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
        goals.check(
            QString("idle resident at %1 s <= %2x the bare window").arg(idleSeconds).arg(kIdleMemoryGoal),
            !std::isnan(ours) && !std::isnan(bare) && ours / bare <= kIdleMemoryGoal,
            QString("client %1 MB, bare window %2 MB: %3x")
                .arg(ours, 0, 'f', 1)
                .arg(bare, 0, 'f', 1)
                .arg(ours / bare, 0, 'f', 2));
    }

    return goals.finish();
}
