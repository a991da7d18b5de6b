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

#include "platform/ui/lists/CollectionView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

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
    double at(double q) const {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(q * double(s.size() - 1) + 0.5))];
    }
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
    static double pct(std::vector<double> v, double p) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
    }
    void print(const char *name, const char *goal) const {
        std::printf(
            "%-34s runs %4zu failed %d  cpu p50 %7.3f p95 %7.3f max %7.3f ms  wall p50 %7.3f p95 %7.3f ms  "
            "(%s)  load %s\n",
            name, cpu.size(), failed, pct(cpu, 0.5), pct(cpu, 0.95), pct(cpu, 1.0), pct(wall, 0.5),
            pct(wall, 0.95), goal, qPrintable(loadAverage()));
    }
};

// A benchmark's goals: each check prints PASS or FAIL with its figures and the machine's load at
// once, and summary() lists them all again at the end.
class Goals {
public:
    void check(const QString &name, bool pass, const QString &figures) {
        const QString line =
            QStringLiteral("%1 %2  (%3; load %4)")
                .arg(name, -52)
                .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), figures, loadAverage());
        m_lines << line;
        m_failed += pass ? 0 : 1;
        std::printf("  goal %s\n", qPrintable(line));
        std::fflush(stdout);
    }
    // A figure at most `limit` ms, with no failed runs.
    void atMost(const QString &name, double value, double limit, int failures = 0) {
        check(name, value <= limit && failures == 0,
              QStringLiteral("%1 ms, goal <= %2 ms, failed runs %3")
                  .arg(value, 0, 'f', 3)
                  .arg(limit)
                  .arg(failures));
    }
    // Prints every goal again; the number that failed.
    int summary() const {
        std::printf("\nGoals:\n");
        for (const QString &line : m_lines)
            std::printf("  %s\n", qPrintable(line));
        return m_failed;
    }

private:
    QStringList m_lines;
    int m_failed = 0;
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

// Runs the program's Google Benchmark cases between two readings of the machine's load.
inline int runBenchmarks(int argc, char **argv) {
    uptime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    uptime();
    return 0;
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
