// The response cache's two layers. Memory layer: look-ups and stores per second on one core
// for small keys (items_per_second). Disk layer (SQLite, WAL, prepared statements): latency
// of one store, one hit and one miss with 4 KB values, each operation timed on its own;
// figures are the p50/p99/p999 counters in microseconds.
#include "BenchSupport.h"
#include "app/net/ZVAPIResult.h"
#include "platform/cache/KVDiskCache.h"
#include "platform/cache/KVMemoryCache.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {
constexpr int kKeys = 1024;

QStringList smallKeys() {
    QStringList keys;
    for (int i = 0; i < kKeys; ++i)
        keys << QStringLiteral("/api/hotwar?offset=%1").arg(i);
    return keys;
}

void BM_MemoryLookup(benchmark::State &state) {
    KVMemoryCache<std::shared_ptr<ZVAPIResult>> cache;
    const QStringList keys = smallKeys();
    auto value = std::make_shared<ZVAPIResult>(QJsonObject{{"error", 0}});
    for (const QString &k : keys)
        cache.setObject(k, value, 100);
    int i = 0;
    for (auto _ : state) {
        auto hit = cache.object(keys[i]);
        benchmark::DoNotOptimize(hit);
        i = (i + 1) & (kKeys - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryLookup);

void BM_MemoryStore(benchmark::State &state) {
    KVMemoryCache<std::shared_ptr<ZVAPIResult>> cache;
    const QStringList keys = smallKeys();
    auto value = std::make_shared<ZVAPIResult>(QJsonObject{{"error", 0}});
    int i = 0;
    for (auto _ : state) {
        cache.setObject(keys[i], value, 100);
        i = (i + 1) & (kKeys - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryStore);

// Store: a key already stored (a response fetched again); StoreNew: a key not stored yet, on a
// layer kept at its size limit, so stores also pay for trimming.
enum class DiskOp { Store, StoreNew, Hit, Miss };

void runDisk(benchmark::State &state, DiskOp op) {
    QTemporaryDir dir;
    const qint64 sizeLimit = op == DiskOp::StoreNew ? kKeys * 4096 : 31457280;
    KVDiskCache disk(dir.path() + QStringLiteral("/restApiCache"), 604800, sizeLimit);
    const QStringList keys = smallKeys();
    const QByteArray value(4096, 'v');
    for (const QString &k : keys)
        disk.setValue(k, value);
    std::vector<double> us;
    us.reserve(1 << 16);
    int i = 0;
    quint64 fresh = 0;
    for (auto _ : state) {
        const QString newKey = op == DiskOp::StoreNew ? QStringLiteral("/api/new%1").arg(fresh++) : QString();
        const auto start = std::chrono::steady_clock::now();
        switch (op) {
        case DiskOp::Store:
            disk.setValue(keys[i], value);
            break;
        case DiskOp::StoreNew:
            disk.setValue(newKey, value);
            break;
        case DiskOp::Hit:
            benchmark::DoNotOptimize(disk.value(keys[i]));
            break;
        case DiskOp::Miss:
            benchmark::DoNotOptimize(disk.value(QStringLiteral("/api/missing%1").arg(i)));
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        if (us.size() < us.capacity())
            us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        i = (i + 1) & (kKeys - 1);
    }
    if (!us.empty()) {
        state.counters["p50_us"] = bench::median(us);
        state.counters["p99_us"] = bench::quantile(us, 0.99);
        // WAL checkpoints (a sync of the log and of the database) land beyond the p99.
        state.counters["p999_us"] = bench::quantile(us, 0.999);
    }
}
void BM_DiskStore4K(benchmark::State &state) {
    runDisk(state, DiskOp::Store);
}
void BM_DiskStoreNew4K(benchmark::State &state) {
    runDisk(state, DiskOp::StoreNew);
}
void BM_DiskHit4K(benchmark::State &state) {
    runDisk(state, DiskOp::Hit);
}
void BM_DiskMiss(benchmark::State &state) {
    runDisk(state, DiskOp::Miss);
}
BENCHMARK(BM_DiskStore4K);
BENCHMARK(BM_DiskStoreNew4K);
BENCHMARK(BM_DiskHit4K);
BENCHMARK(BM_DiskMiss);
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv); // the SQL driver plugin is found through the application
    return bench::runBenchmarks(argc, argv);
}
