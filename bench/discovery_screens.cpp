// Costs of the discovery screens on the phone screen (375 x 667 points, offscreen), against the
// stand-in service started in-process on loopback:
//   grid      the hot list's grid of 1,000 rooms (its room cell, pictures from the stand-in): cell
//             widgets against the rows in sight, a 12-point scroll step with its repaint, 20 rooms
//             appended (the screen reloads its grid), and what a second pass down the grid decodes
//             and blurs once the pictures are in the caches, with the caches' use against budget
//   home      from making the home screen in the phone's window (on screen already, as after the
//             launch) to its first painted frame with the sections from the service (loopback)
//   cache     the hot list's first page answered from the reply cache when the service fails
//   carousel  one frame of the banner's advance, and the page widgets it keeps
// Figures are the main thread's CPU time with the wall time beside it. Each goal prints PASS or
// FAIL, failed runs fail their case, and the exit status is non-zero on any FAIL. Options: --runs N.
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/net/ZVResponseCache.h"
#include "bench/BenchApp.h"
#include "bench/BenchSupport.h"
#include "bench/PlainQt.h"
#include "discovery/CYCycleScrollView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ZVHomeViewController.h"
#include "discovery/ZVHotLivingViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/BlurCache.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kHomeLimit = 70, kCachedLimit = 35, kAdvanceLimit = 35;

using bench::Samples;
using bench::threadCpuMs;
using bench::wallMs;

using bench::residentKb;

using bench::idle;
using bench::paint;
using bench::waitFor;

// The hot list's rooms for Qt's own grid (bench/PlainQt.h), the anchor of the grid's figures and of
// the home and hot-list screens' first frames: the picture the cell shows, its title and anchor.
std::vector<bench::PlainRoom> plainRooms(const QList<std::shared_ptr<IdsFeedItem>> &rooms, int count) {
    std::vector<bench::PlainRoom> plain;
    for (int i = 0; i < count && i < rooms.size(); ++i)
        plain.push_back({ImageLoader::shared().cachedImage(QUrl(rooms[i]->img())), rooms[i]->title(),
                         rooms[i]->nick_name()});
    return plain;
}

std::unique_ptr<bench::PlainRoomGrid> plainGrid(QWidget *screen) {
    const QSizeF cell = HotSmallStyleCollectionCell::cellSize(375);
    return std::make_unique<bench::PlainRoomGrid>(screen, cell, QSizeF(cell.width(), cell.width() * 0.5625));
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
    // brings the pictures over loopback, decoded and blurred as cells show them: each step waits
    // for the pictures it asked for, or on a loaded machine a picture could land after its cell
    // has moved on, and the second pass would make its blur.
    const auto settle = [&] {
        waitFor([&] { return loader.pendingCount() == 0; }, 10000);
        blur.waitForJobs();
        idle();
    };
    const std::vector<qreal> offsets = bench::scrollOffsets(-64, cv->maximumContentOffset().y());
    for (const qreal y : offsets) {
        cv->setContentOffset({0, y});
        paint(&screen);
        settle();
    }
    cv->setContentOffset({0, -64});
    settle();
    const int decodesBefore = loader.decodeCount();
    const int blursBefore = blur.jobsRun();
    // The anchor: the same rooms in Qt's own grid, in a window of its own, its steps in turns.
    QWidget plainScreen;
    plainScreen.resize(375, 667);
    std::unique_ptr<bench::PlainRoomGrid> plain = plainGrid(&plainScreen);
    plain->append(plainRooms(grid.rows, grid.count));
    plain->show();
    plainScreen.show();
    Samples plainScroll, plainAppend;
    int step = 0;
    for (const qreal y : offsets) {
        for (int side = 0; side < 2; ++side) {
            if ((side + step) % 2) {
                plainScroll.time([&] {
                    plain->scrollTo(y + 64);
                    paint(&plainScreen);
                });
            } else {
                scroll.time([&] {
                    cv->setContentOffset({0, y});
                    paint(&screen);
                });
            }
        }
        ++step;
        idle();
        mostWidgets = std::max(mostWidgets, cv->cellWidgetCount());
        mostRows = std::max(mostRows, bench::rowsInSight(cv));
    }
    settle();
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
        const std::vector<bench::PlainRoom> page = plainRooms(grid.rows, 20);
        plainAppend.time([&] { plain->append(page); });
        idle();
    }
    plain.reset();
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

    // --- home: made in the phone's window, asked over loopback, its sections painted. The window is
    // on screen, so the screen builds its list as it appears (at launch that waits for the window's
    // first frame, which bench_startup times).
    Samples home, homeAnchor;
    const QList<std::shared_ptr<IdsFeedItem>> homeRooms = rooms(12);
    {
        ui::Window window;
        window.makeKeyAndVisible();
        ui::Screen &phone = ui::Screen::mainScreen();
        waitFor([&] { return phone.windowHandle() && phone.windowHandle()->isExposed(); }, 5000);
        for (int r = 0; r < std::max(9, runs / 20); ++r) {
            ZVResponseCache::sharedCache().removeAllObjects();
            const double c = threadCpuMs(), w = wallMs();
            auto *controller = new ZVHomeViewController;
            auto *stack = new ui::NavigationController(controller);
            window.setRootViewController(stack);
            const bool ok = waitFor(
                [&] {
                    ui::CollectionView *list = controller->collectionView();
                    return list && !list->visibleCells().empty();
                },
                5000);
            phone.repaint();
            if (ok)
                home.add(threadCpuMs() - c, wallMs() - w);
            else
                ++home.failed;
            window.setRootViewController(nullptr);
            delete stack;
            idle();
            // The anchor, in turns: the sections' rooms in Qt's own grid in the same window,
            // made, shown and painted.
            const double pc = threadCpuMs(), pw = wallMs();
            {
                std::unique_ptr<bench::PlainRoomGrid> sections = plainGrid(&phone);
                sections->append(plainRooms(homeRooms, 12));
                sections->show();
                phone.repaint();
            }
            homeAnchor.add(threadCpuMs() - pc, wallMs() - pw);
            idle();
        }
    }

    // --- hot list first page from the reply cache when the service fails
    Samples cached, cachedAnchor;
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
        // The anchor, in turns: the first page's 20 rooms in Qt's own grid, made and painted.
        const double pc = threadCpuMs(), pw = wallMs();
        {
            std::unique_ptr<bench::PlainRoomGrid> page = plainGrid(&screen);
            page->append(plainRooms(homeRooms, 12));
            page->show();
            paint(&screen);
        }
        cachedAnchor.add(threadCpuMs() - pc, wallMs() - pw);
        idle();
    }

    // --- carousel: one frame of an advance
    Samples advance, advanceAnchor;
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
        // The anchor: a plain label showing the banner picture scaled to the page, moved a frame's
        // step of the page's slide and repainted.
        auto *banner = new QLabel(&screen);
        banner->setScaledContents(true);
        banner->setPixmap(pictures.first());
        banner->setGeometry(0, 0, 375, 211);
        banner->show();
        paint(&screen);
        for (int r = 0; r < runs; ++r) {
            advanceAnchor.time([&] {
                banner->move(banner->x() - 6 > -375 ? banner->x() - 6 : 0, 0);
                paint(&screen);
            });
        }
        delete banner;
    }

    std::printf(
        "grid: cell widgets at most %d for at most %d rows in sight (goal <= %d rows + 2 = %d widgets)\n",
        mostWidgets, mostRows, visibleRows, (visibleRows + 2) * 2);
    scroll.print("grid 12-point scroll + repaint", "down the grid");
    plainScroll.print("  anchor: Qt's own grid, the same", "a QListView in icon mode");
    append.print("grid 20 rooms appended (reload)", "a page coming in");
    plainAppend.print("  anchor: Qt's own grid, 20 more", "laid out again");
    insert.print("grid 20 rooms inserted at the end", "for comparison");
    std::printf("grid second pass: %d pictures decoded, %d blurs made (goal 0 and 0)\n", secondDecodes,
                secondBlurs);
    std::printf("picture memory budget %lld KiB (the cache keeps within it); blur cache %lld of %lld KiB; "
                "resident %ld KiB before the grid, %ld KiB after both passes\n",
                (long long)(loader.memoryBudget() / 1024), (long long)(blur.costBytes() / 1024),
                (long long)(blur.budgetBytes() / 1024), rssStart, rssAfterGrid);
    home.print("home made to first painted sections", "wall, the reply over loopback");
    homeAnchor.print("  anchor: its rooms in Qt's own grid", "made and painted");
    cached.print("hot list first page from the cache", "wall, the service failing");
    cachedAnchor.print("  anchor: its rooms in Qt's own grid", "made and painted");
    advance.print("carousel advance frame", "one frame of the slide");
    advanceAnchor.print("  anchor: a plain label moved", "the same picture");
    std::printf("carousel page widgets at most %d (goal 3)\n", pageWidgets);

    bench::Goals goals;
    const auto cpu = [](const Samples &s, double q) { return Samples::pct(s.cpu, q); };
    const auto wall = [](const Samples &s, double q) { return Samples::pct(s.wall, q); };
    goals.check("grid cell widgets within the rows in sight and two more",
                mostWidgets <= (visibleRows + 2) * 2,
                QStringLiteral("%1 widgets, at most %2").arg(mostWidgets).arg((visibleRows + 2) * 2));
    // The limits are the milliseconds these figures were held to (a scroll step in 4 and at worst
    // 10, a page appended in 3, the home screen in 100 and the cached hot list in 50 of the wall
    // clock, a carousel frame in 2) over the anchors' figures on the 8-core VM.
    goals.ratioAtMost("grid scroll step + repaint, CPU p50", cpu(scroll, 0.5), cpu(plainScroll, 0.5), 2.5,
                      scroll.failed);
    goals.ratioAtMost("grid scroll step + repaint, CPU p95", cpu(scroll, 0.95), cpu(plainScroll, 0.95), 4.5,
                      scroll.failed);
    goals.ratioAtMost("grid 20 rooms appended (reload), CPU p50", cpu(append, 0.5), cpu(plainAppend, 0.5),
                      8.0, append.failed);
    goals.runs("grid 20 rooms inserted at the end", insert);
    goals.check("grid second pass decodes and blurs nothing", secondDecodes == 0 && secondBlurs == 0,
                QStringLiteral("%1 decoded, %2 blurred").arg(secondDecodes).arg(secondBlurs));
    goals.ratioAtMost("home made to first painted sections, wall p50", wall(home, 0.5), wall(homeAnchor, 0.5),
                      kHomeLimit, home.failed);
    goals.ratioAtMost("hot list first page from the cache, wall p50", wall(cached, 0.5),
                      wall(cachedAnchor, 0.5), kCachedLimit, cached.failed);
    goals.ratioAtMost("carousel advance frame, CPU p50", cpu(advance, 0.5), cpu(advanceAnchor, 0.5),
                      kAdvanceLimit, advance.failed);
    goals.check("carousel page widgets at most 3", pageWidgets <= 3,
                QStringLiteral("%1 widgets").arg(pageWidgets));
    bench::uptime();
    return goals.finish();
}
