// The chat client's receive path.
//
// BM_DecodeAndDeliver: room lines as the relay frames them (chat lines with colours, gift lines
// with their action, silence notices) are read, decoded as RCRichMessage and handed to the
// receive hook, which does what the room does there (takes the line and parses its extra).
// Frames go in batches of 1000 and each batch is timed until the hook has seen every line.
// Run pinned to one core (taskset -c 0) for the one-core figure. BM_PlainDecode, the anchor: the same
// frames taken apart by Qt's JSON alone; goal: ours at most so many times the anchor's time a line.
//
// BM_FloodMemory: the stand-in service's relay floods a joined room at 10,000 lines/s over
// loopback for ZORV_FLOOD_SECONDS (default 60) while the hook works as above; reports the
// process's resident memory growth from the start of the flood to its end (goal: under 10 MB)
// and the most it grew on the way.
//
// Each goal prints PASS or FAIL (SKIP when its case was filtered out), and so does each case (a case
// that stopped with an error fails); the exit status is non-zero on any FAIL.
#include "BenchSupport.h"
#include "app/im/RCRichMessage.h"
#include "platform/im/RCIMClient.h"
#include "platform/im/RCIMConnection.h"
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <unistd.h>

namespace {

const QString kRoom = QStringLiteral("bench-room");
constexpr double kDecodeLimit = 5.5;

// The room's work on the receive queue: keep rich lines and parse their extra.
class RoomLikeHook : public RCIMReceiveMessageDelegate {
public:
    void onReceived(const RCMessage &message, int, QObject *) override {
        auto line = std::dynamic_pointer_cast<RCRichMessage>(message.content);
        const RCMessageContent *content = line.get();
        if (content && typeid(*content) == typeid(RCRichMessage)) {
            line->modelExtraData(QStringLiteral("30001"));
            if (line->messageExtra())
                kept.fetch_add(1, std::memory_order_relaxed);
        }
        seen.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<qint64> seen{0};
    std::atomic<qint64> kept{0};
};

QByteArray frame(int i) {
    QJsonObject body{{"content", QStringLiteral("第%1条：主播这波操作太秀了").arg(i)},
                     {"user", QJsonObject{{"id", QString::number(40000 + i % 500)}, {"name", "观众"}}}};
    QJsonObject extra{{"textColor", "ff7f00"}};
    switch (i % 10) {
    case 0:
        body.insert("item_id", "1001");
        extra.insert(
            "action",
            QJsonObject{{"animate", 1},
                        {"gift", QJsonObject{{"id", 3}, {"name", "火箭"}, {"pic", "http://127.0.0.1/g.png"}}},
                        {"from_user", QJsonObject{{"id", 1}, {"nick_name", "土豪"}}}});
        break;
    case 5:
        body.insert("item_id", "201");
        body.insert("content", "%s被禁言了");
        extra.insert("action", QJsonObject{{"active", true}, {"name", "某人"}, {"user_id", 40001}});
        break;
    default:
        body.insert("item_id", i % 3 ? "199" : "100");
        break;
    }
    body.insert("extra", QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact)));
    const QJsonObject f{{"op", "message"},
                        {"conversationType", 4},
                        {"targetId", kRoom},
                        {"objectName", "RC:RichMsg"},
                        {"content", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))},
                        {"senderUserId", QString::number(40000 + i % 500)},
                        {"sentTime", 1'700'000'000'000LL + i},
                        {"left", 0}};
    return QJsonDocument(f).toJson(QJsonDocument::Compact);
}

void BM_DecodeAndDeliver(benchmark::State &state) {
    RCIMClient client;
    client.registerMessageType<RCRichMessage>();
    RoomLikeHook hook;
    client.setReceiveMessageDelegate(&hook, nullptr);
    RCIMConnection reader(&client); // the I/O thread's reader, driven here directly
    reader.markJoined(kRoom);
    constexpr int kBatch = 1000;
    std::vector<QByteArray> frames;
    for (int i = 0; i < kBatch; ++i)
        frames.push_back(frame(i));

    qint64 lines = 0;
    for (auto _ : state) {
        const qint64 target = hook.seen.load() + kBatch;
        for (const QByteArray &f : frames)
            reader.handleFrame(f);
        while (hook.seen.load(std::memory_order_relaxed) < target)
            QThread::yieldCurrentThread();
        lines += kBatch;
    }
    state.SetItemsProcessed(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    state.counters["dropped"] = double(client.droppedMessageCount());
    client.setReceiveMessageDelegate(nullptr, nullptr);
}
BENCHMARK(BM_DecodeAndDeliver)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The anchor of the decoding: the same frames taken apart by Qt's JSON alone on this thread (the
// frame, the line's content in it, the extra in that), with no client, no queue and no records.
void BM_PlainDecode(benchmark::State &state) {
    constexpr int kBatch = 1000;
    std::vector<QByteArray> frames;
    for (int i = 0; i < kBatch; ++i)
        frames.push_back(frame(i));
    qint64 lines = 0, read = 0;
    for (auto _ : state) {
        for (const QByteArray &f : frames) {
            const QJsonObject outer = QJsonDocument::fromJson(f).object();
            const QJsonObject body =
                QJsonDocument::fromJson(outer.value(QStringLiteral("content")).toString().toUtf8()).object();
            const QJsonObject extra =
                QJsonDocument::fromJson(body.value(QStringLiteral("extra")).toString().toUtf8()).object();
            read += extra.isEmpty() ? 0 : 1;
        }
        lines += kBatch;
    }
    benchmark::DoNotOptimize(read);
    state.SetItemsProcessed(lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

double residentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
               ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
               : 0;
}

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_FloodMemory(benchmark::State &state) {
    const int seconds = qEnvironmentVariableIntValue("ZORV_FLOOD_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("ZORV_FLOOD_SECONDS")
                            : 60;
    constexpr int kRate = 10'000;
    for (auto _ : state) {
        SandboxServer server;
        server.start();
        ChatRelay *relay = ChatRelay::of(server);
        RCIMClient client;
        client.initWithAppKey(relay->appKey());
        client.setServerUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port("chat"))));
        client.registerMessageType<RCRichMessage>();
        RoomLikeHook hook;
        client.setReceiveMessageDelegate(&hook, nullptr);
        std::atomic<int> ready{0};
        client.connectWithToken(
            relay->issueToken(QStringLiteral("30001")), [&](const QString &) { ready = 1; },
            [&](RCErrorCode) { ready = -1; }, [&] { ready = -1; });
        while (ready == 0)
            pump(10);
        ready = 0;
        client.joinChatRoom(
            kRoom, -1, [&] { ready = 1; }, [&](RCErrorCode) { ready = -1; });
        while (ready == 0)
            pump(10);
        if (ready < 0) {
            state.SkipWithError("could not connect and join");
            return;
        }
        relay->flood(kRoom, kRate * 2, kRate); // warm-up: caches, allocator arenas, socket buffers
        pump(2500);
        const double before = residentMB();
        double peak = before;
        const qint64 seenBefore = hook.seen.load();
        relay->flood(kRoom, kRate * seconds, kRate);
        QElapsedTimer t;
        t.start();
        for (int s = 0; s < seconds; ++s) {
            pump(1000);
            peak = std::max(peak, residentMB());
        }
        pump(1000); // the tail of the flood
        const double after = residentMB();
        const qint64 lines = hook.seen.load() - seenBefore;
        state.counters["rss_growth_MB"] = after - before;
        state.counters["rss_peak_growth_MB"] = peak - before;
        state.counters["lines"] = double(lines);
        state.counters["lines_per_s"] = double(lines) * 1000.0 / double(t.elapsed());
        state.counters["dropped"] = double(client.droppedMessageCount());
        client.setReceiveMessageDelegate(nullptr, nullptr);
    }
}
BENCHMARK(BM_FloodMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A counter of a case's run; NaN when the run has none (it stopped before setting it).
double counter(const bench::BenchmarkRun &run, const std::string &name) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? NAN : it->second.value;
}

// The goals, on the runs of the cases: a goal whose case was filtered out is skipped.
void checkGoals(const std::vector<bench::BenchmarkRun> &runs, bench::Goals &goals) {
    // The limit: the 20,000 lines a second this was held to, against the anchor's rate on the 8-core VM.
    const QString rate = QStringLiteral("decode and deliver, ms per 1,000 lines");
    const bench::BenchmarkRun *ours = bench::findRun(runs, "BM_DecodeAndDeliver");
    const bench::BenchmarkRun *plain = bench::findRun(runs, "BM_PlainDecode");
    if (ours && plain) {
        const double oursRate = counter(*ours, "lines_per_s"), plainRate = counter(*plain, "lines_per_s");
        std::printf(
            "decode and deliver %.0f lines/s, the anchor %.0f (one core only when pinned: taskset -c 0)\n",
            oursRate, plainRate);
        goals.ratioAtMost(rate, 1e6 / oursRate, 1e6 / plainRate, kDecodeLimit,
                          ours->error_occurred || plain->error_occurred ? 1 : 0);
    } else {
        goals.skip(rate, QStringLiteral("not run, or its anchor not run"));
    }
    const QString memory = QStringLiteral("flood: resident memory growth under 10 MB");
    if (const bench::BenchmarkRun *r = bench::findRun(runs, "BM_FloodMemory")) {
        const double growth = counter(*r, "rss_growth_MB");
        goals.check(memory, !r->error_occurred && growth < 10,
                    QStringLiteral("%1 MB, the most on the way %2 MB")
                        .arg(growth, 0, 'f', 2)
                        .arg(counter(*r, "rss_peak_growth_MB"), 0, 'f', 2));
    } else {
        goals.skip(memory, QStringLiteral("not run"));
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, checkGoals);
}
