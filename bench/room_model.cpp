// Main-thread cost of one chat line reaching a full room pool (171 lines): the delayed hop
// firing, the trim by 20 every 20 lines, the append and the two hooks (the chat list's reload
// reads the last line; the barrage hook takes the line). Separately, the work the chat
// client's receive queue does for the same line (parsing its extra and the filter), which
// runs off the main thread. Time runs on a manual clock, so each line's 0.1 s hop fires when
// the clock is moved; the work is timed on the real clock. Lines that did not end up last in
// the pool are counted as failures: the case then prints FAIL and the exit status is non-zero.
// The machine's load average is printed first.
#include "BenchSupport.h"
#include "app/im/RCRichMessage.h"
#include "platform/foundation/ManualClock.h"
#include "room/LivingRoomViewModel.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

std::shared_ptr<RCRichMessage> chatLine(int n) {
    auto line = RCRichMessage::messageWithContent(QStringLiteral("主播这波操作可以 %1").arg(n));
    line->setItemID(QStringLiteral("100"));
    line->setExtra(QStringLiteral(R"({"textColor":"ff7f00"})"));
    line->setSenderUserInfo(std::make_shared<RCUserInfo>(
        RCUserInfo{QString::number(20000 + n % 500), QStringLiteral("路人%1").arg(n % 500), {}}));
    return line;
}

void BM_LineAtFullPool(benchmark::State &state) {
    ManualClock clock;
    LivingRoomViewModel &model = LivingRoomViewModel::manager();
    model.reset();
    model.setRoomID(QString());
    model.getRoomInfo({}); // no room: an empty pool of its own
    qint64 reloads = 0;
    QString lastShown;
    model.setMessageReceived([&](int) {
        lastShown = model.messageArray()->last()->content();
        ++reloads;
    });
    int barrage = 0;
    model.setDanmuMessage([&](const LivingRoomViewModel::Line &) { ++barrage; });
    int n = 0;
    for (; n < LivingRoomViewModel::kMaxPoolLines; ++n)
        model.addToLocalPool(chatLine(n));
    clock.advance(LivingRoomViewModel::kPoolDelaySeconds);

    std::vector<double> ms;
    int failures = 0;
    for (auto _ : state) {
        const auto line = chatLine(++n);
        const auto begin = std::chrono::steady_clock::now();
        model.addToLocalPool(line);
        clock.advance(LivingRoomViewModel::kPoolDelaySeconds);
        const auto end = std::chrono::steady_clock::now();
        if (model.messageArray()->last() != line ||
            model.messageArray()->size() > LivingRoomViewModel::kMaxPoolLines)
            ++failures;
        const double seconds = std::chrono::duration<double>(end - begin).count();
        ms.push_back(seconds * 1e3);
        state.SetIterationTime(seconds);
    }
    state.counters["p50_ms"] = bench::quantile(ms, 0.50);
    state.counters["p95_ms"] = bench::quantile(ms, 0.95);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["failures"] = failures;
    state.counters["pool"] = double(model.messageArray()->size());
    model.setMessageReceived({});
    model.setDanmuMessage({});
    model.reset();
}
BENCHMARK(BM_LineAtFullPool)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMillisecond);

// The receive queue's share of a line, for comparison: not on the main thread.
void BM_LineFilterOffMain(benchmark::State &state) {
    LivingRoomViewModel &model = LivingRoomViewModel::manager();
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        const auto line = chatLine(++n);
        const auto begin = std::chrono::steady_clock::now();
        line->modelExtraData(QStringLiteral("30001"));
        benchmark::DoNotOptimize(model.filteReceivedMessage(line));
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - begin).count();
        us.push_back(seconds * 1e6);
        state.SetIterationTime(seconds);
    }
    state.counters["p50_us"] = bench::quantile(us, 0.50);
    state.counters["p95_us"] = bench::quantile(us, 0.95);
}
BENCHMARK(BM_LineFilterOffMain)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
