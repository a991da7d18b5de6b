// Costs of the discovery screens on the phone screen (375 x 667 points, offscreen), against the
// stand-in service started in-process on loopback:
//   grid      the hot list's grid of 1,000 rooms (its room cell, pictures from the stand-in): cell
//             widgets against the rows in sight, a 12-point scroll step with its repaint, 20 rooms
//             appended (the screen reloads its grid), and what a second pass down the grid decodes
//             and blurs once the pictures are in the caches, with the caches' use against budget
//   home      from making the home screen to its first painted frame with the sections (loopback)
//   cache     the hot list's first page answered from the reply cache when the service fails
//   carousel  one frame of the banner's advance, and the page widgets it keeps
// Figures are the main thread's CPU time with the wall time beside it. Options: --runs N.
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/net/ZVResponseCache.h"
#include "bench/BenchApp.h"
#include "bench/BenchSupport.h"
#include "discovery/CYCycleScrollView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ZVHomeViewController.h"
#include "discovery/ZVHotLivingViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/BlurCache.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

namespace {

using bench::Samples;
using bench::threadCpuMs;
using bench::wallMs;

long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

void paint(QWidget *screen) {
    static QImage target(375, 667, QImage::Format_ARGB32_Premultiplied);
    screen->render(&target);
}

using bench::waitFor;

void wait(int ms) {
    waitFor([] { return false; }, ms);
}

void idle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The hot list's rooms from the stand-in, repeated under new room ids up to `count`.
QList<std::shared_ptr<IdsFeedItem>> rooms(int count) {
    const auto page = bench::hotListRooms();
    QList<std::shared_ptr<IdsFeedItem>> out;
    for (int i = 0; i < count && !page.isEmpty(); ++i) {
        QJsonObject json = page[i % page.size()]->dataDictionary();
        json.insert(QStringLiteral("jump_id"), QString::number(100000 + i));
        out << ZVJSONMapper::modelWithJSON<IdsFeedItem>(json);
    }
    return out;
}

// The hot list's grid as its screen makes it.
struct Grid : ui::CollectionViewDataSource {
    QList<std::shared_ptr<IdsFeedItem>> rows;
    int count = 0;
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override { return count; }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override {
        auto *cell = static_cast<HotSmallStyleCollectionCell *>(
            cv->dequeueReusableCellWithReuseIdentifier(QStringLiteral("HotSmallStyleCollectionCell"), path));
        cell->setItem(rows[path.item() % rows.size()]);
        return cell;
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = bench::runsOption(argc, argv, 200);

    SandboxServer server;
    if (!bench::startSandbox(server))
        return 1;
    ZVResponseCache::sharedCache().removeAllObjects();

    QWidget screen;
    screen.resize(375, 667);
    screen.show();

    // --- grid
    const long rssStart = residentKb();
    Grid grid;
    grid.rows = rooms(1000);
    grid.count = int(grid.rows.size());
    auto *layout = new ui::FlowLayout;
    layout->setItemSize(HotSmallStyleCollectionCell::cellSize(375));
    layout->setSectionInset({10, 10, 10, 10});
    auto *cv = new ui::CollectionView(QRectF(0, 0, 375, 667), layout, &screen);
    cv->registerClass<HotSmallStyleCollectionCell>(QStringLiteral("HotSmallStyleCollectionCell"));
    cv->setDataSource(&grid);
    cv->setContentInset({0, 64, 0, 49});
    cv->reloadData();
    cv->show();
    paint(&screen);

    ImageLoader &loader = ImageLoader::shared();
    ui::BlurCache &blur = ui::BlurCache::shared();
    Samples scroll;
    int mostWidgets = 0, mostRows = 0;
    // Passes down the grid: four stretches of 75 steps from the top to the end. The first
    // brings the pictures over loopback, decoded and blurred as cells show them.
    const std::vector<qreal> offsets = bench::scrollOffsets(-64, cv->maximumContentOffset().y());
    for (const qreal y : offsets) {
        cv->setContentOffset({0, y});
        paint(&screen);
        QCoreApplication::processEvents();
    }
    wait(1500);
    blur.waitForJobs();
    cv->setContentOffset({0, -64});
    wait(300);
    blur.waitForJobs();
    const int decodesBefore = loader.decodeCount();
    const int blursBefore = blur.jobsRun();
    for (const qreal y : offsets) {
        scroll.time([&] {
            cv->setContentOffset({0, y});
            paint(&screen);
        });
        idle();
        mostWidgets = std::max(mostWidgets, cv->cellWidgetCount());
        std::set<qreal> rowsInSight;
        for (ui::CollectionViewCell *cell : cv->visibleCells())
            rowsInSight.insert(ui::frame(cell).y());
        mostRows = std::max(mostRows, int(rowsInSight.size()));
    }
    wait(300);
    blur.waitForJobs();
    const long rssAfterGrid = residentKb();
    const int secondDecodes = loader.decodeCount() - decodesBefore;
    const int secondBlurs = blur.jobsRun() - blursBefore;
    const qreal rowHeight = HotSmallStyleCollectionCell::cellSize(375).height() + 10;
    const int visibleRows = int(std::ceil(667 / rowHeight)) + 1;

    Samples append;
    for (int r = 0; r < std::max(20, runs / 10); ++r) {
        grid.count = 1000;
        cv->reloadData();
        cv->setContentOffset({0, 30000});
        paint(&screen);
        idle();
        grid.count = 1020;
        append.time([&] { cv->reloadData(); }); // the screen reloads its grid when a page comes
        idle();
    }
    Samples insert;
    for (int r = 0; r < std::max(20, runs / 10); ++r) {
        grid.count = 1000;
        cv->reloadData();
        cv->setContentOffset({0, 30000});
        idle();
        std::vector<ui::IndexPath> added;
        for (int i = 1000; i < 1020; ++i)
            added.push_back(ui::IndexPath::forItem(i, 0));
        grid.count = 1020;
        insert.time([&] { cv->insertItemsAtIndexPaths(added); });
        idle();
    }
    delete cv;
    idle();

    // --- home: made, asked over loopback, its sections painted
    Samples home;
    for (int r = 0; r < std::max(9, runs / 20); ++r) {
        ZVResponseCache::sharedCache().removeAllObjects();
        auto *controller = new ZVHomeViewController;
        const double c = threadCpuMs(), w = wallMs();
        QWidget *v = controller->view();
        v->setParent(&screen);
        ui::setFrame(v, QRectF(0, 0, 375, 667));
        v->show();
        const bool ok = waitFor([&] { return !controller->viewModel()->items().isEmpty(); }, 5000);
        paint(&screen);
        if (ok)
            home.add(threadCpuMs() - c, wallMs() - w);
        else
            ++home.failed;
        delete controller;
        idle();
    }

    // --- hot list first page from the reply cache when the service fails
    Samples cached;
    {
        HotLivingViewModel warm; // puts the first page in the cache
        bool done = false;
        warm.loadMoreDataWith([&](const std::optional<ZVError> &) { done = true; });
        waitFor([&] { return done; }, 5000);
    }
    for (int r = 0; r < std::max(9, runs / 20); ++r) {
        SandboxFaults::Fault f;
        f.path = QStringLiteral("/api/hotwar");
        f.kind = SandboxFaults::Kind::Status;
        server.http().faults().add(f);
        auto *controller = new ZVHotLivingViewController;
        QWidget *v = controller->view();
        v->setParent(&screen);
        ui::setFrame(v, QRectF(0, 0, 375, 667));
        v->show();
        const double c = threadCpuMs(), w = wallMs();
        controller->reloadData();
        const bool ok = waitFor([&] { return controller->viewModel()->rowCount() > 0; }, 5000);
        paint(&screen);
        if (ok)
            cached.add(threadCpuMs() - c, wallMs() - w);
        else
            ++cached.failed;
        delete controller;
        server.http().faults().clear();
        idle();
    }

    // --- carousel: one frame of an advance
    Samples advance;
    int pageWidgets = 0;
    {
        ManualClock clock;
        auto *carousel = new CYCycleScrollView(QRectF(0, 0, 375, 210.9375), &screen);
        QList<QPixmap> pictures;
        for (int i = 0; i < 3; ++i) {
            QPixmap pm(750, 300);
            pm.fill(QColor::fromHsv(i * 100, 160, 220));
            pictures << pm;
        }
        carousel->setLocalizationImagesGroup(pictures);
        carousel->show();
        carousel->layoutIfNeeded();
        paint(&screen);
        blur.waitForJobs();
        for (int r = 0; r < runs; ++r) {
            carousel->automaticScroll();
            advance.time([&] {
                clock.advance(1.0 / 60);
                paint(&screen);
            });
            clock.advance(1.0);
            paint(&screen);
            blur.waitForJobs();
            pageWidgets = std::max(pageWidgets, carousel->mainView()->cellWidgetCount());
        }
        delete carousel;
    }

    std::printf(
        "grid: cell widgets at most %d for at most %d rows in sight (goal <= %d rows + 2 = %d widgets)\n",
        mostWidgets, mostRows, visibleRows, (visibleRows + 2) * 2);
    scroll.print("grid 12-point scroll + repaint", "goal p50 <= 4, p95 <= 10 ms");
    append.print("grid 20 rooms appended (reload)", "goal <= 3 ms");
    insert.print("grid 20 rooms inserted at the end", "for comparison");
    std::printf("grid second pass: %d pictures decoded, %d blurs made (goal 0 and 0)\n", secondDecodes,
                secondBlurs);
    std::printf("picture memory budget %lld KiB (the cache keeps within it); blur cache %lld of %lld KiB; "
                "resident %ld KiB before the grid, %ld KiB after both passes\n",
                (long long)(loader.memoryBudget() / 1024), (long long)(blur.costBytes() / 1024),
                (long long)(blur.budgetBytes() / 1024), rssStart, rssAfterGrid);
    home.print("home made to first painted sections", "goal <= 100 ms wall");
    cached.print("hot list first page from the cache", "goal <= 50 ms wall");
    advance.print("carousel advance frame", "goal <= 2 ms");
    std::printf("carousel page widgets at most %d (goal 3)\n", pageWidgets);
    QProcess uptime;
    uptime.start(QStringLiteral("uptime"));
    uptime.waitForFinished(2000);
    std::printf("uptime: %s", uptime.readAllStandardOutput().constData());
    return 0;
}
