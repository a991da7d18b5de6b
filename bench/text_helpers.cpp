// Costs of the text helpers that run per list cell or per keystroke.
#include "app/util/StringUtil.h"
#include "app/util/TQMaxLength.h"
#include "app/util/YTExtension.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

// Shared by the emoji and length-limit benchmarks, so their times can be compared. It mixes
// Chinese, ASCII and three emoji, each emoji a surrogate pair in UTF-16.
const QString kChatLine = QStringLiteral("主播666😀今天的团战打得太漂亮了！GG wp…🎉🎉 再来一局");

void BM_replaceEmojiFor(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(StringUtil::replaceEmojiFor(kChatLine));
    // size() counts UTF-16 units of two bytes, so an emoji adds four bytes. The total covers the
    // whole run, hence it is set after the loop.
    state.SetBytesProcessed(state.iterations() * kChatLine.size() * 2);
}
BENCHMARK(BM_replaceEmojiFor);

void BM_numberValue(benchmark::State &state) {
    // The first is 2^53 + 1, the smallest positive integer a double cannot hold exactly; the
    // second has a fraction. One iteration handles both, so the reported time is for two calls.
    const QString texts[] = {QStringLiteral("9007199254740993"), QStringLiteral("12.75")};
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(StringUtil::numberValue(text));
    }
}
BENCHMARK(BM_numberValue);

void BM_friendlyTime(benchmark::State &state) {
    // Older than an hour, so each call reads two local dates.
    const double moment = double(QDateTime::currentSecsSinceEpoch() - 5 * 86400);
    for (auto _ : state)
        benchmark::DoNotOptimize(yt_friendlyTimeString(moment));
}
BENCHMARK(BM_friendlyTime);

void BM_firstLetter(benchmark::State &state) {
    // The reported time covers three calls, one per name.
    const QString names[] = {QStringLiteral("张三"), QStringLiteral("Alice"), QStringLiteral("龙")};
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(StringUtil::firstLetter(name));
    }
}
BENCHMARK(BM_firstLetter);

// The per-keystroke work of a limited field: strip, then weigh.
void BM_lengthLimitCheck(benchmark::State &state) {
    for (auto _ : state) {
        // Stripping is timed too; subtract BM_replaceEmojiFor's figure to estimate cutIndex alone.
        const QString cleaned = StringUtil::replaceEmojiFor(kChatLine);
        benchmark::DoNotOptimize(TQMaxLength::cutIndex(cleaned, 20));
    }
}
BENCHMARK(BM_lengthLimitCheck);

} // namespace

int main(int argc, char **argv) {
    // Takes argc by reference and removes the Qt options it recognises, so the benchmark runner
    // parses what remains.
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
