// Building a list screen's records: 1,000 feed records from a decoded reply by the model
// base's rules (what a list page pays per reply), and the same from the reply's bytes
// including JSON parsing and null dropping. Time per 1,000 records. As on a screen that
// reloads, the previous list stays alive until the new one is built.
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {
// Returns the same 1,000 records on each call. Values mix strings, numbers, numbers held as
// strings ("2048"), an empty url and a null column_id, so conversion meets more than one JSON
// type. The index keeps ids distinct: record 7 has jump_id "100007" and online 12352.
QJsonArray feedList() {
    QJsonArray list;
    for (int i = 0; i < 1000; ++i) {
        list.append(QJsonObject{{"img", QStringLiteral("http://img.example/cover/%1.jpg").arg(i)},
                                {"avatar", QStringLiteral("http://img.example/avatar/%1.jpg").arg(i)},
                                {"jump_type", "20"},
                                {"room_name", QStringLiteral("主播的房间 %1").arg(i)},
                                {"room_master", "m"},
                                {"title", QStringLiteral("标题 %1").arg(i)},
                                {"chatroom_id", QStringLiteral("chat%1").arg(i)},
                                {"online", 12345 + i},
                                {"nick_name", QStringLiteral("主播%1").arg(i)},
                                {"game_id", 7},
                                {"column_id", QJsonValue::Null},
                                {"url", ""},
                                {"jump_id", QString::number(100000 + i)},
                                {"game_name", "英雄联盟"},
                                {"acc_id", QString::number(5000 + i)},
                                {"followed", "0"},
                                {"vdoid", "v"},
                                {"follow_number", "2048"},
                                {"tag", "热"},
                                {"vdo_status", 1}});
    }
    return list;
}

void BM_BuildFeedRecordsFromJSON(benchmark::State &state) {
    // Made before the loop, so building the JSON is not timed. The null column_id is still in it,
    // as this case skips droppingNulls.
    const QJsonArray list = feedList();
    QList<std::shared_ptr<IdsFeedItem>> shown;
    for (auto _ : state) {
        auto records = ZVModel::modelListWithDictionaryList<IdsFeedItem>(list);
        // Keeps the compiler from discarding the list as an unused result.
        benchmark::DoNotOptimize(records);
        // From the second pass on, this assignment lets go of the previous list inside the timed
        // loop, so its release counts towards the figure.
        shown = std::move(records);
    }
    // The 1000 must match feedList's length, or the items-per-second rate is wrong; the time per
    // iteration doesn't depend on it.
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Registers the case during static initialisation, before main runs.
BENCHMARK(BM_BuildFeedRecordsFromJSON)->Unit(benchmark::kMillisecond);

void BM_ParseAndBuildFeedRecords(benchmark::State &state) {
    // Serialised once, outside the timing; each pass parses these same bytes afresh.
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"error", 0}, {"data", feedList()}}).toJson(QJsonDocument::Compact);
    QList<std::shared_ptr<IdsFeedItem>> shown;
    for (auto _ : state) {
        const QJsonValue body = ZVHTTPAPIManager::droppingNulls(QJsonDocument::fromJson(bytes).object());
        // A missing "data" key would give an empty array here, not an error.
        auto records =
            ZVModel::modelListWithDictionaryList<IdsFeedItem>(body.toObject().value("data").toArray());
        benchmark::DoNotOptimize(records);
        shown = std::move(records);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParseAndBuildFeedRecords)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    // A core application is enough, since nothing here paints or opens a window.
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
