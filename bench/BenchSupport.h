#pragma once

// What the small benchmark programs share: timings with their median and p95 and a count of
// failed runs, the machine's load, and the process's resident memory.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include "bench/Figures.h"
#include "platform/ui/lists/CollectionView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// The machine's load, as /proc/loadavg gives it (1, 5 and 15 minutes).
inline QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Stats {
    std::vector<double> ms;
    int failures = 0;
    void add(double v) { ms.push_back(v); }
    double at(double q) const { return quantile(ms, q); }
    void print(const char *name) const {
        std::printf("%-48s n=%-5zu median %8.3f ms   p95 %8.3f ms   failures %d   load %s\n", name, ms.size(),
                    at(0.5), at(0.95), failures, qPrintable(loadAverage()));
    }
};

// The calling thread's CPU time, and the wall clock, in milliseconds.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double wallMs() {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) /
           1e6;
}

// CPU and wall time samples of one measured step, with the failed runs counted beside them.
struct Samples {
    std::vector<double> cpu, wall;
    int failed = 0;
    void add(double c, double w) {
        cpu.push_back(c);
        wall.push_back(w);
    }
    void time(const std::function<void()> &fn) {
        const double c = threadCpuMs(), w = wallMs();
        fn();
        add(threadCpuMs() - c, wallMs() - w);
    }
    static double pct(std::vector<double> v, double p) { return quantile(std::move(v), p); }
    void print(const char *name, const char *goal) const {
        std::printf(
            "%-34s runs %4zu failed %d  cpu p50 %7.3f p95 %7.3f max %7.3f ms  wall p50 %7.3f p95 %7.3f ms  "
            "(%s)  load %s\n",
            name, cpu.size(), failed, pct(cpu, 0.5), pct(cpu, 0.95), pct(cpu, 1.0), pct(wall, 0.5),
            pct(wall, 0.95), goal, qPrintable(loadAverage()));
    }
};

// A benchmark's verdicts. Each goal prints PASS or FAIL with its figures and the machine's load
// at once, and so does each case's count of failed runs: a case with a failed run is a FAIL,
// whether or not it has a goal of its own. finish() lists every verdict again and gives the
// program's exit status, non-zero when any failed; a program with goals ends with it.
class Goals {
public:
    void check(const QString &name, bool pass, const QString &figures) {
        record(name, pass ? "PASS" : "FAIL", figures);
        m_failed += pass ? 0 : 1;
    }
    // A figure at most `limit` times its anchor's (Qt's own widgets doing the same, bench/PlainQt.h),
    // both the same quantile of runs taken in turns in the same run, with no failed runs: the
    // machine's load weighs on both sides alike, so the verdict holds on a busy machine too.
    void ratioAtMost(const QString &name, double value, double anchor, double limit, int failures = 0) {
        const double ratio = value / anchor;
        check(QStringLiteral("%1 <= %2x the anchor").arg(name).arg(limit),
              std::isfinite(ratio) && ratio <= limit && failures == 0,
              QStringLiteral("%1 ms, anchor %2 ms: %3x; failed runs %4")
                  .arg(value, 0, 'f', 3)
                  .arg(anchor, 0, 'f', 3)
                  .arg(ratio, 0, 'f', 2)
                  .arg(failures));
    }
    // A case without a goal of its own: FAIL when any of its `total` runs failed.
    void runs(const QString &name, int failed, qsizetype total) {
        check(name + QStringLiteral(": no failed runs"), failed == 0,
              QStringLiteral("%1 runs, failed %2").arg(total).arg(failed));
    }
    void runs(const QString &name, const Stats &s) {
        runs(name, s.failures, qsizetype(s.ms.size()) + s.failures);
    }
    void runs(const QString &name, const Samples &s) {
        runs(name, s.failed, qsizetype(s.cpu.size()) + s.failed);
    }
    // A goal this run could not measure because an option left its part out: neither a pass nor a
    // failure, and said so.
    void skip(const QString &name, const QString &why) {
        record(name, "SKIP", why);
        ++m_skipped;
    }
    // Prints every verdict again and the count that failed; the exit status: 1 when any failed.
    int finish() const {
        std::printf("\nGoals:\n");
        for (const QString &line : m_lines)
            std::printf("  %s\n", qPrintable(line));
        const int checked = int(m_lines.size()) - m_skipped;
        if (m_failed)
            std::printf("verdict: FAIL (%d of %d failed, %d skipped)\n", m_failed, checked, m_skipped);
        else
            std::printf("verdict: PASS (%d checked, %d skipped)\n", checked, m_skipped);
        std::fflush(stdout);
        return m_failed ? 1 : 0;
    }

private:
    void record(const QString &name, const char *verdict, const QString &figures) {
        const QString line = QStringLiteral("%1 %2  (%3; load %4)")
                                 .arg(name, -52)
                                 .arg(QLatin1String(verdict), figures, loadAverage());
        m_lines << line;
        std::printf("  goal %s\n", qPrintable(line));
        std::fflush(stdout);
    }

    QStringList m_lines;
    int m_failed = 0;
    int m_skipped = 0;
};

inline void uptime() {
    QProcess p;
    p.start(QStringLiteral("uptime"), {});
    p.waitForFinished(2000);
    std::printf("uptime: %s", p.readAllStandardOutput().constData());
}

// A helper process for whole processes under measure, alive as long as this object, that writes
// one line on its output once it takes clients (an X server's display number, a bus's address);
// line() is empty when it is not installed, did not start or wrote nothing within 10 s.
class ReadyDaemon {
public:
    ReadyDaemon(const QString &program, const QStringList &arguments) {
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000))
            return;
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        while (!output.contains('\n') && m_process.state() == QProcess::Running && timer.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            output += m_process.readAllStandardOutput();
        }
        if (output.contains('\n'))
            m_line = QString::fromLatin1(output.left(output.indexOf('\n')).trimmed());
    }
    ~ReadyDaemon() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    ReadyDaemon(const ReadyDaemon &) = delete;
    ReadyDaemon &operator=(const ReadyDaemon &) = delete;
    QString line() const { return m_line; }

private:
    QProcess m_process;
    QString m_line;
};

// A private X server for the windows of whole processes; display() is empty when Xvfb is not
// installed or did not start. Like a desktop's, it does not start over when its last program
// leaves (which would hold up the next one's connection).
class PrivateDisplay {
public:
    QString display() const { return m_xvfb.line().isEmpty() ? QString() : QLatin1Char(':') + m_xvfb.line(); }

private:
    // Xvfb picks a free display and writes its number once it accepts clients.
    ReadyDaemon m_xvfb{QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")}};
};

// A private session bus for whole processes, as a desktop session has one: without it, each Qt
// program's first use of the bus (the accessibility bridge's, at its first window) tries to start
// one and waits for that to fail. address() is empty when dbus-daemon is not installed or did not
// start.
class PrivateSessionBus {
public:
    QString address() const { return m_daemon.line(); }

private:
    ReadyDaemon m_daemon{QStringLiteral("dbus-daemon"),
                         {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")}};
};

// Random pauses before each start of a live stream's viewer, so that starts fall anywhere in the
// stream's keyframe cycle: back-to-back starts lock to it, each waiting the same share of a cycle
// for its first keyframe. The seed is printed; given again, it repeats the pauses.
class RandomPause {
public:
    RandomPause(unsigned seed, int maxMs) : m_seed(seed), m_random(seed), m_wait(0, maxMs) {
        std::printf("random pauses of 0-%d ms before each start of a stream's viewer: seed %u\n", maxMs,
                    seed);
    }
    unsigned seed() const { return m_seed; }
    int nextMs() { return m_wait(m_random); }
    void sleep() { QThread::msleep(static_cast<unsigned long>(nextMs())); }

private:
    unsigned m_seed;
    std::mt19937 m_random;
    std::uniform_int_distribution<int> m_wait;
};

// A busy machine, made on purpose: `count` child processes that only spin at the usual priority
// while this object lives, so that a comparison of whole processes can be run under a known load
// (the machine's load average then rises by about `count` on top of the sides). Each child dies
// with this process, however it ends.
class BusyLoad {
public:
    explicit BusyLoad(int count) {
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) // it died before the line above
                    _exit(0);
                // Holds none of the bench's sockets open (a stand-in's connection would not end
                // while a spinner kept a copy of it).
                close_range(3, ~0U, 0);
                for (;;)
                    asm volatile("" ::: "memory"); // a loop the compiler keeps
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~BusyLoad() {
        for (pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;
    int count() const { return int(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

inline long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Benchmarks draw offscreen unless QT_QPA_PLATFORM asks for a real screen.
// Another process's CPU time so far (user and system) and its resident memory, from /proc.
struct ProcessUse {
    qint64 rss_bytes = 0;
    double cpu_s = 0;
};

inline ProcessUse processUse(qint64 pid) {
    ProcessUse u;
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (statm.open(QIODevice::ReadOnly))
        u.rss_bytes = statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
        // After the name: state is field 3, utime 14, stime 15 (counted from 1).
        u.cpu_s = double(f.value(11).toLongLong() + f.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return u;
}

inline void offscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Benchmarks that can show their windows do so on the display there is, and draw offscreen where
// there is none (Qt would abort looking for one). Call before the application object is made.
inline void offscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The number of runs of each side: the first argument, else `fallback`.
inline int runsArgument(int argc, char **argv, int fallback = 5) {
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// The number of runs given as `--runs N` (at least 5), else `fallback`.
inline int runsOption(int argc, char **argv, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            return std::max(5, QByteArray(argv[i + 1]).toInt());
    return fallback;
}

using BenchmarkRun = benchmark::BenchmarkReporter::Run;

// Google Benchmark's console output, keeping each case's run for the verdicts.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<BenchmarkRun> &reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const BenchmarkRun &r : reports)
            if (r.run_type == BenchmarkRun::RT_Iteration)
                runs.push_back(r);
    }
    std::vector<BenchmarkRun> runs;
};

// Runs the program's Google Benchmark cases (its flags apply); each case run is a verdict, FAIL
// when it stopped with an error (SkipWithError) or counted failures (a counter "failures").
inline std::vector<BenchmarkRun> runBenchmarkCases(int &argc, char **argv, Goals &goals) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const BenchmarkRun &r : reporter.runs) {
        const auto counted = r.counters.find("failures");
        const int failed = counted == r.counters.end() ? 0 : int(counted->second.value);
        goals.check(QString::fromStdString(r.benchmark_name()), !r.error_occurred && failed == 0,
                    r.error_occurred
                        ? QStringLiteral("stopped: %1").arg(QString::fromStdString(r.error_message))
                        : QStringLiteral("%1 iterations, failed %2").arg(r.iterations).arg(failed));
    }
    return std::move(reporter.runs);
}

// The first run of the case whose function is `name` (BENCHMARK(name)), or null when it did not run.
inline const BenchmarkRun *findRun(const std::vector<BenchmarkRun> &runs, const std::string &name) {
    for (const BenchmarkRun &r : runs)
        if (r.run_name.function_name == name)
            return &r;
    return nullptr;
}

// Runs the program's Google Benchmark cases between two readings of the machine's load, then
// `goalsOf` checks its goals on their runs; the exit status of the verdicts.
using BenchmarkGoals = std::function<void(const std::vector<BenchmarkRun> &, Goals &)>;
inline int runBenchmarks(int argc, char **argv, const BenchmarkGoals &goalsOf = {}) {
    uptime();
    Goals goals;
    const std::vector<BenchmarkRun> runs = runBenchmarkCases(argc, argv, goals);
    if (goalsOf)
        goalsOf(runs, goals);
    uptime();
    return goals.finish();
}

// A gradient with a white disc, different for each seed.
inline QPixmap picture(int w, int h, int seed) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 150) % 360, 200, 120));
    p.fillRect(pm.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.3, h * 0.3));
    return pm;
}

// The pointer is at `global`; the widget under the press gets the event in its own coordinates.
inline void send(QWidget *w, QEvent::Type type, const QPointF &global) {
    QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs the event loop until `done` holds or `ms` pass; whether it held.
inline bool waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    return true;
}

// The content offsets of a scroll down a list from `top` to `bottom` in `step`-point steps, kept to
// a fixed count however long the list: `windows` stretches of `stepsPerWindow` steps, spread
// evenly from the top to the end (the whole way when that is shorter). A step costs the same
// wherever it falls in a list of reused cells, and a pass down a list of 1,000 would otherwise
// take minutes.
inline std::vector<qreal> scrollOffsets(qreal top, qreal bottom, qreal step = 12, int windows = 4,
                                        int stepsPerWindow = 75) {
    std::vector<qreal> offsets;
    const int steps = int((bottom - top) / step) + 1;
    if (steps <= windows * stepsPerWindow) {
        for (int i = 0; i < steps; ++i)
            offsets.push_back(top + i * step);
        return offsets;
    }
    for (int w = 0; w < windows; ++w) {
        const int first = windows == 1 ? 0 : (steps - stepsPerWindow) * w / (windows - 1);
        for (int i = first; i < first + stepsPerWindow; ++i)
            offsets.push_back(top + i * step);
    }
    return offsets;
}

// The number of rows of a grid that hold a cell in sight.
inline int rowsInSight(ui::CollectionView *cv) {
    std::set<qreal> rows;
    for (ui::CollectionViewCell *cell : cv->visibleCells())
        rows.insert(ui::frame(cell).y());
    return int(rows.size());
}

} // namespace bench
