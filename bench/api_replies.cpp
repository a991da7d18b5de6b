// Hostile and large API replies: for each case, the longest stretch of the client's main thread
// being busy while the request runs (its processor time between two 1 ms timer ticks; the wall
// gap between ticks, which machine load lengthens, beside it), its peak resident memory (VmHWM, the
// stand-in's own buffers included) and the time until the outcome. Each run is a fresh
// process (`bench_api_replies --one CASE`), so peaks never carry over; runs of the cases are
// alternated. Cases: limit (a valid reply just under the size limit), large (a valid 50 MB
// reply), endless (a reply that never ends), drip (one byte a second; ends at the deadline).
// A case with a failed run (a process that crashed, hung or printed no figures) prints FAIL and
// the exit status is non-zero.
#include "app/net/ZVHTTPAPIManager.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A valid envelope of exactly `size` bytes: {"error":0,"data":{"list":[1,1,...]}} and blanks.
QByteArray envelopeChunk(qint64 size, qint64 offset, qint64 length) {
    static const QByteArray prefix = R"({"error":0,"data":{"list":[1)";
    static const QByteArray suffix = "]}}";
    const qint64 listEnd = size - suffix.size() - ((size - prefix.size() - suffix.size()) % 2);
    QByteArray out;
    out.reserve(length);
    for (qint64 i = offset; i < offset + length; ++i) {
        if (i < prefix.size())
            out += prefix.at(i);
        else if (i < listEnd)
            out += ((i - prefix.size()) % 2 == 0) ? ',' : '1';
        else if (i < listEnd + suffix.size())
            out += suffix.at(i - listEnd);
        else
            out += ' ';
    }
    return out;
}

// The stand-in, on its own thread so its work never counts as the client's stall.
class Server : public QTcpServer {
public:
    explicit Server(QString kind) : m_kind(std::move(kind)) {}

protected:
    void incomingConnection(qintptr fd) override {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            answer(socket);
        });
    }

private:
    void answer(QTcpSocket *socket) {
        const qint64 chunk = 64 * 1024;
        if (m_kind == QLatin1String("drip")) {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(1000);
            return;
        }
        const bool endless = m_kind == QLatin1String("endless");
        const qint64 size =
            m_kind == QLatin1String("large") ? 50'000'000 : ZVHTTPAPIManager::kMaxReplyBytes - 1024;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        head += endless ? QByteArray("Connection: close\r\n\r\n")
                        : "Content-Length: " + QByteArray::number(size) + "\r\n\r\n";
        socket->write(head);
        auto sent = std::make_shared<qint64>(0);
        const auto more = [socket, sent, size, endless, chunk] {
            while (socket->bytesToWrite() < 4 * chunk && (endless || *sent < size)) {
                const qint64 n = endless ? chunk : std::min(chunk, size - *sent);
                socket->write(endless ? QByteArray(n, ' ') : envelopeChunk(size, *sent, n));
                *sent += n;
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }
    QString m_kind;
};

struct Figures {
    double busy_ms = 0;
    double stall_ms = 0;
    double outcome_s = 0;
    qint64 peak_kib = 0;
    QString outcome;
};

int runOne(const QString &kind) {
    QThread serverThread;
    auto *server = new Server(kind);
    server->listen(QHostAddress::LocalHost);
    const quint16 port = server->serverPort();
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();

    ZVHTTPAPIManager &api = ZVHTTPAPIManager::manager();
    api.setBaseURLForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const qint64 startKiB = peakKiB();

    QElapsedTimer clock;
    clock.start();
    // Wall gaps between ticks also count the time the machine's load kept the thread waiting;
    // the main thread's own processor time between two ticks is the work that held it.
    qint64 lastTick = 0, longestGap = 0, lastCpu = 0, longestCpu = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (lastTick) {
            longestGap = std::max(longestGap, now - lastTick);
            longestCpu = std::max(longestCpu, cpu - lastCpu);
        }
        lastTick = now;
        lastCpu = cpu;
    });
    ticker.start(1);
    QString outcome;
    api.sendRequestWithPath(
        QStringLiteral("/api/version"), ZVRequestMethodGET, {},
        [&](const std::shared_ptr<ZVAPIResult> &) { outcome = QStringLiteral("success"); },
        [&](const ZVError &error) { outcome = QStringLiteral("error %1").arg(error.code); });
    while (outcome.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("%s %.3f %.3f %.3f %lld %s\n", qPrintable(kind), double(longestCpu) / 1e6,
                double(std::max<qint64>(0, longestGap - 1'000'000)) / 1e6, seconds,
                static_cast<long long>(peakKiB() - startKiB), qPrintable(outcome));
    serverThread.quit();
    serverThread.wait();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the device id it makes goes nowhere that matters
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--one"))
        return runOne(args.at(2));

    QProcess uptime;
    uptime.start(QStringLiteral("uptime"));
    uptime.waitForFinished();
    std::printf("load: %s", uptime.readAllStandardOutput().constData());
    const int runs = 5;
    const QStringList kinds{"limit", "large", "endless"};
    QMap<QString, std::vector<Figures>> figures;
    QMap<QString, int> failures;
    const auto runCase = [&](const QString &kind) {
        QProcess one;
        one.start(app.applicationFilePath(), {"--one", kind});
        if (!one.waitForFinished(120000) || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0) {
            one.kill();
            one.waitForFinished();
            ++failures[kind];
            return;
        }
        const QList<QByteArray> f = one.readAllStandardOutput().trimmed().split(' ');
        if (f.size() < 6) {
            ++failures[kind];
            return;
        }
        figures[kind].push_back({f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toLongLong(),
                                 QString::fromUtf8(f.mid(5).join(' '))});
    };
    for (int run = 0; run < runs; ++run)
        for (const QString &kind : kinds)
            runCase(kind);
    runCase(QStringLiteral("drip")); // one run: it lasts as long as the deadline
    using bench::median;
    std::printf("%-8s %5s %6s %14s %14s %14s %14s  %s\n", "case", "runs", "failed", "busy ms (med)",
                "stall ms (med)", "outcome s (med)", "peak KiB (med)", "outcome");
    for (const QString &kind : kinds + QStringList{"drip"}) {
        std::vector<double> busy, stall, seconds, peak;
        for (const Figures &f : figures.value(kind)) {
            busy.push_back(f.busy_ms);
            stall.push_back(f.stall_ms);
            seconds.push_back(f.outcome_s);
            peak.push_back(double(f.peak_kib));
        }
        std::printf("%-8s %5zu %6d %14.2f %14.2f %14.3f %14.0f  %s\n", qPrintable(kind), stall.size(),
                    failures.value(kind), median(busy), median(stall), median(seconds), median(peak),
                    figures.value(kind).empty() ? "-" : qPrintable(figures.value(kind).front().outcome));
    }
    bench::Goals goals;
    for (const QString &kind : kinds)
        goals.runs(kind, failures.value(kind), runs);
    goals.runs(QStringLiteral("drip"), failures.value(QStringLiteral("drip")), 1);
    std::printf("load: %s\n", qPrintable(bench::loadAverage()));
    return goals.finish();
}
