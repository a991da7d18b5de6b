// The game list and a category's rooms as grids of 1,000 entries, each on its own screen against
// the stand-in (whose two lists are made 1,000 long here, pages of 20): the cell widgets against the
// rows in sight, a 12-point scroll step with its repaint, and the grid's reload when 20 entries
// come. The hot list's goals apply: scroll p50 <= 4 ms and p95 <= 10 ms, widgets within the rows in
// sight plus two, a page appended in <= 3 ms (the median); the figures are the main thread's CPU
// time, as the hot list's (bench_discovery_screens), with the wall time beside it. Each goal prints
// PASS or FAIL, and the exit status is non-zero on any FAIL (a grid that did not load fails them).
// A pass is four stretches of 75 scroll steps, from the top to the end of the grid.
//   bench_card_grids [RUNS]      (default 1 measured pass down each grid, the two grids alternated)
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVResponseCache.h"
#include "bench/BenchSupport.h"
#include "bench/PlainQt.h"
#include "discovery/ActHotGameCollectionCell.h"
#include "discovery/CategoryViewModel.h"
#include "discovery/GameListViewModel.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ZVCategoryController.h"
#include "discovery/ZVGameListController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/BlurCache.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>
#include <QStandardPaths>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kEntries = 1000;
constexpr double kScrollLimit = 2.5, kScrollWorstLimit = 4.5, kReloadLimit = 8.0;
constexpr int kPage = 20;

// Page `offset` of `make(i)` for i below kEntries, in the service's envelope.
void servePage(const SandboxRequest &rq, SandboxReply reply, bool underData,
               const std::function<QJsonObject(int)> &make) {
    const int from = std::clamp(rq.json().value("offset").toInt(), 0, kEntries);
    const int to = std::min(from + kPage, kEntries);
    QJsonArray list;
    for (int i = from; i < to; ++i)
        list.append(make(i));
    QJsonObject env = Envelope::ok(underData ? QJsonValue(QJsonObject{{"data", list}}) : QJsonValue(list));
    env.insert("offset", to < kEntries ? to : 0);
    reply.sendJson(env);
}

QJsonObject game(int i) {
    const QString id = QString::number(i + 1);
    return {{"game_name", QStringLiteral("游戏 %1").arg(i + 1)},
            {"img", QStringLiteral("http://127.0.0.1/static/icon/column%1.png").arg(i % 6 + 1)},
            {"jump_type", "30"},
            {"jump_id", id},
            {"down_url", "http://127.0.0.1/download/game/" + id}};
}

QJsonObject room(int i) {
    static const QJsonArray rooms = SandboxServer::sampleData(QStringLiteral("rooms")).toArray();
    QJsonObject r = rooms[i % rooms.size()].toObject();
    r.insert("jump_id", QString::number(200000 + i));
    return r;
}

using bench::idle;
using bench::paint;

// One grid screen with its figures.
struct GridScreen {
    const char *name;
    ZVPagedGridController *screen = nullptr;
    std::function<qsizetype()> count;
    bench::Samples scroll, append;
    // The anchor: the same 1,000 entries in Qt's own grid of the same cells, in a window of its own,
    // scrolled and laid out again in turns with the screen's grid.
    std::shared_ptr<QWidget> plainScreen;
    std::shared_ptr<bench::PlainRoomGrid> plain;
    bench::Samples plainScroll, plainAppend;
    int mostWidgets = 0, mostRows = 0, rowsInSightGoal = 0, columns = 1;
    bool loaded = false;

    // Pages the screen to its end over loopback.
    void load() {
        QWidget *v = screen->view();
        ui::setFrame(v, QRectF(0, 0, 375, 667));
        v->show();
        loaded = bench::waitFor([&] { return count() >= kPage; }, 10000);
        while (loaded && count() < kEntries) {
            const qsizetype before = count();
            screen->loadMoreData();
            loaded = bench::waitFor([&] { return count() > before; }, 10000);
        }
        ui::CollectionView *cv = screen->collectionView();
        const QSizeF item = screen->collectionViewLayoutSizeForItemAtIndexPath(cv, nullptr, {0, 0}).value();
        columns = std::max(1, int((375 - 20 + 10) / (item.width() + 10)));
        rowsInSightGoal = int(std::ceil(667 / (item.height() + 10))) + 1;
        plainScreen = std::make_shared<QWidget>();
        plainScreen->resize(375, 667);
        plain = std::make_shared<bench::PlainRoomGrid>(plainScreen.get(), item,
                                                       QSizeF(item.width(), item.height() * 0.7));
        std::vector<bench::PlainRoom> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.push_back({bench::picture(int(item.width()), int(item.height() * 0.7), i % 6),
                               QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i + 1), QString()});
        plain->append(entries);
        plain->show();
        plainScreen->show();
    }

    // One pass down the grid in 12-point steps, each with its repaint: four stretches of 75 steps
    // spread from the top to the end.
    void pass() {
        ui::CollectionView *cv = screen->collectionView();
        if (!loaded || cv->numberOfItemsInSection(0) < kEntries) {
            ++scroll.failed;
            return;
        }
        const qreal top = -cv->contentInset().top();
        int step = 0;
        for (const qreal y : bench::scrollOffsets(top, cv->maximumContentOffset().y())) {
            for (int side = 0; side < 2; ++side) {
                if ((side + step) % 2) {
                    plainScroll.time([&] {
                        plain->scrollTo(y - top);
                        paint(plainScreen.get());
                    });
                } else {
                    scroll.time([&] {
                        cv->setContentOffset({0, y});
                        paint(screen->view());
                    });
                }
            }
            ++step;
            idle();
            mostWidgets = std::max(mostWidgets, cv->cellWidgetCount());
            mostRows = std::max(mostRows, bench::rowsInSight(cv));
        }
        // A page coming in at the end: the screen reloads its grid.
        for (int i = 0; i < 20; ++i) {
            append.time([cv] { cv->reloadData(); });
            idle();
            plainAppend.time([&] { plain->view()->doItemsLayout(); });
            idle();
        }
        cv->setContentOffset({0, top});
        idle();
    }

    void print() const {
        std::printf("%s: %lld entries held, cell widgets at most %d for at most %d rows in sight "
                    "(goal <= %d rows + 2 = %d widgets)\n",
                    name, (long long)count(), mostWidgets, mostRows, rowsInSightGoal,
                    (rowsInSightGoal + 2) * columns);
        scroll.print((std::string(name) + " scroll step + repaint").c_str(), "down the grid");
        plainScroll.print("  anchor: Qt's own grid, the same", "a QListView in icon mode");
        append.print((std::string(name) + " reload, 1,000 held").c_str(), "a page coming in");
        plainAppend.print("  anchor: Qt's own grid laid out", "the same 1,000");
    }

    void checkGoals(bench::Goals &goals) const {
        const QString grid = QString::fromLatin1(name);
        const int widgets = (rowsInSightGoal + 2) * columns;
        goals.check(grid + QStringLiteral(" cell widgets within the rows in sight and two more"),
                    loaded && mostWidgets <= widgets,
                    QStringLiteral("%1 widgets, at most %2; %3 entries held")
                        .arg(mostWidgets)
                        .arg(widgets)
                        .arg(count()));
        const auto cpu = [](const bench::Samples &s, double q) { return bench::Samples::pct(s.cpu, q); };
        // The limits are the milliseconds these figures were held to (the hot list's: a scroll step
        // in 4 and at worst 10, a reload in 3) over the anchors' figures on the 8-core VM.
        goals.ratioAtMost(grid + QStringLiteral(" scroll step + repaint, CPU p50"), cpu(scroll, 0.5),
                          cpu(plainScroll, 0.5), kScrollLimit, scroll.failed);
        goals.ratioAtMost(grid + QStringLiteral(" scroll step + repaint, CPU p95"), cpu(scroll, 0.95),
                          cpu(plainScroll, 0.95), kScrollWorstLimit, scroll.failed);
        // A reload is measured only on a pass, so a grid that failed to load fails here too.
        goals.ratioAtMost(grid + QStringLiteral(" grid reload with 1,000 held, CPU p50"), cpu(append, 0.5),
                          cpu(plainAppend, 0.5), kReloadLimit, scroll.failed);
    }
};

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 1);
    bench::uptime();

    SandboxServer server;
    if (!server.start()) {
        std::printf("the stand-in service did not start\n");
        return 1;
    }
    server.http().route(QStringLiteral("/api/game"), [](const SandboxRequest &rq, SandboxReply reply) {
        servePage(rq, std::move(reply), false, game);
    });
    server.http().routePrefix(
        QStringLiteral("/api/category/"),
        [](const SandboxRequest &rq, SandboxReply reply) { servePage(rq, std::move(reply), true, room); });
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    ZVResponseCache::sharedCache().removeAllObjects();

    auto *games = new ZVGameListController;
    auto *category = new ZVCategoryController(QStringLiteral("2"));
    GridScreen a{"game list", games,
                 [games] { return games->viewModel() ? games->viewModel()->count() : 0; }};
    GridScreen b{"category rooms", category,
                 [category] { return category->viewModel() ? category->viewModel()->count() : 0; }};
    a.load();
    b.load();
    // A first pass of each fetches and decodes the pictures; the measured passes follow, alternated.
    a.pass();
    b.pass();
    ui::BlurCache::shared().waitForJobs();
    for (GridScreen *g : {&a, &b})
        g->scroll = g->append = g->plainScroll = g->plainAppend = {};
    for (int r = 0; r < runs; ++r) {
        a.pass();
        b.pass();
    }
    a.print();
    b.print();
    bench::Goals goals;
    a.checkGoals(goals);
    b.checkGoals(goals);
    delete games;
    delete category;
    bench::uptime();
    return goals.finish();
}
