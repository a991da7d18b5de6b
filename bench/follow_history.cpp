// Costs of the me tab's history page on the phone screen (375 x 667 points, offscreen), with the
// stand-in service in-process on loopback for the pictures:
//   read      reading the stored history of 500 rooms (what the page's worker does; its CPU time,
//             the wall time beside it), and the same unbounded read of 5,000 rooms that each
//             appearance used to do on the main thread; the two sides alternate run by run
//   reload    from the page's reload to its first painted frame with the grid of 500 (the read off
//             the main thread included in the wall time; the main thread's CPU beside it)
//   scroll    a 12-point scroll step with its repaint (four stretches of 75 steps from the top to
//             the end), cell widgets against the rows in sight, and what a second pass down the
//             grid decodes and blurs once the pictures are cached
// Each goal prints PASS or FAIL with the machine's load. Options: --runs N (default 40).
#include "app/GlobalAppService.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/settings/ZVUtil.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/RoomCellText.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/BlurCache.h"
#include "sandbox/SandboxServer.h"
#include "usercentre/HistoryViewModel.h"
#include "usercentre/ZVHistoryViewController.h"

#include "BenchApp.h"
#include "BenchSupport.h"
#include "PlainQt.h"

#include <QJsonDocument>
#include <QLabel>
#include <QStandardPaths>

#include <cmath>
#include <set>

namespace {

using bench::idle;
using bench::paint;

// The hot list's rooms from the stand-in (pictures included), as history records under `count`
// different room ids, newest first, archived as the history writer stores them.
QVariantList storedHistory(int count) {
    const auto page = bench::hotListRooms();
    QVariantList stored;
    for (int i = 0; i < count && !page.isEmpty(); ++i) {
        auto record = ZVJSONMapper::copy(*page[i % page.size()]);
        record->setJump_id(QString::number(100000 + i));
        record->setLastPlayDate(1'700'000'000.0 - i * 60);
        stored << ZVJSONMapper::archive(*record);
    }
    return stored;
}

// The anchor of the scroll figure: the history's rooms as plain Qt widgets, every cell made once
// (a white box, the picture scaled once to its place, the dark foot with the anchor's name and the
// watch time, the title below) in a content widget that each step moves; the window is painted as
// the grid's is. What Qt's own widgets cost to show and move the same grid.
class PlainGrid {
public:
    explicit PlainGrid(const QList<std::shared_ptr<IdsFeedItem>> &rooms) {
        m_screen.resize(375, 667);
        m_screen.setAutoFillBackground(true);
        m_screen.setPalette(QPalette(QColor(237, 234, 229)));
        m_content = new QWidget(&m_screen);
        const QSize cell = HotSmallStyleCollectionCell::cellSize(375).toSize();
        const int pictureHeight = int(cell.width() * 0.0625 * 9);
        const int rows = int((rooms.size() + 1) / 2);
        m_content->setGeometry(0, 0, 375, 10 + rows * (cell.height() + 10));
        ImageLoader &loader = ImageLoader::shared();
        for (qsizetype i = 0; i < rooms.size(); ++i) {
            auto *box = new QWidget(m_content);
            box->setAutoFillBackground(true);
            box->setPalette(QPalette(Qt::white));
            box->setGeometry(10 + int(i % 2) * (cell.width() + 10), 10 + int(i / 2) * (cell.height() + 10),
                             cell.width(), cell.height());
            auto *picture = new QLabel(box);
            picture->setGeometry(0, 0, cell.width(), pictureHeight);
            const QPixmap pm = loader.cachedImage(QUrl(rooms[i]->img()));
            if (!pm.isNull())
                picture->setPixmap(
                    pm.scaled(picture->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            const SmallRoomCellText text = smallRoomCellText(*rooms[i]);
            auto *foot = new QWidget(box);
            foot->setGeometry(0, pictureHeight - 20, cell.width(), 20);
            foot->setAutoFillBackground(true);
            foot->setPalette(QPalette(QColor(0, 0, 0, 90)));
            const auto label = [](QWidget *parent, const QString &t, int px, const QColor &color, QRect r) {
                auto *l = new QLabel(t, parent);
                l->setTextFormat(Qt::PlainText);
                QFont f = l->font();
                f.setPixelSize(px);
                l->setFont(f);
                QPalette palette = l->palette();
                palette.setColor(QPalette::WindowText, color);
                l->setPalette(palette);
                l->setGeometry(r);
            };
            label(foot, text.anchor.value_or(QString()), 11, Qt::white,
                  QRect(20, 1, cell.width() / 2 - 20, 18));
            label(foot, text.second ? text.second->text : QString(), 11, Qt::white,
                  QRect(cell.width() / 2, 1, cell.width() / 2 - 6, 18));
            label(box, text.title, 13, QColor(51, 51, 51), QRect(8, pictureHeight, cell.width() - 16, 34));
        }
        m_screen.show(); // after its widgets are made, so they show with it
    }
    // Shows the content from `y` (the grid's offset), below the same 60-point inset.
    void scrollTo(qreal y) { m_content->move(0, -int(std::lround(y))); }
    QWidget *screen() { return &m_screen; }

private:
    QWidget m_screen;
    QWidget *m_content = nullptr;
};

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = bench::runsOption(argc, argv, 40);
    bench::uptime();

    SandboxServer server;
    if (!bench::startSandbox(server))
        return 1;
    GlobalAppService &service = GlobalAppService::manager();
    const QVariantList five00 = storedHistory(500);
    const QVariantList five000 = storedHistory(5000);
    if (five00.size() != 500 || five000.size() != 5000) {
        std::printf("no rooms came from the stand-in service\n");
        return 1;
    }

    // --- read: the bounded read of 500 against the old unbounded read of 5,000, alternated.
    // The thread's CPU time is the figure (a loaded machine's wall time counts other processes);
    // the wall time is printed beside it.
    bench::Stats read500, read5000Old, read500Wall, readAnchor;
    for (int r = 0; r < runs; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool bounded = (r + side) % 2 == 0;
            const QVariantList &stored = bounded ? five00 : five000;
            ZVUtil::setPref(stored, GlobalAppService::kPlayingHistoryKey);
            const double w = bench::wallMs(), c = bench::threadCpuMs();
            qsizetype n = 0;
            if (bounded) {
                n = service.fetchPlayingHistoryListModel()
                        .value_or(QList<std::shared_ptr<IdsFeedItem>>())
                        .size();
            } else {
                // What every appearance did before: the whole stored list read on the main thread.
                for (const QVariant &entry : stored)
                    n += ZVJSONMapper::unarchive<IdsFeedItem>(entry.toByteArray()) ? 1 : 0;
            }
            const double ms = bench::threadCpuMs() - c;
            if (bounded)
                read500Wall.add(bench::wallMs() - w);
            bench::Stats &s = bounded ? read500 : read5000Old;
            if (n != (bounded ? 500 : 5000))
                ++s.failures;
            else
                s.add(ms);
        }
        // The anchor: the same 500 stored rooms' JSON parsed by Qt, and nothing made of it.
        const double c = bench::threadCpuMs();
        qsizetype parsed = 0;
        for (const QVariant &entry : five00)
            parsed += QJsonDocument::fromJson(entry.toByteArray()).isObject() ? 1 : 0;
        if (parsed == 500)
            readAnchor.add(bench::threadCpuMs() - c);
        else
            ++readAnchor.failures;
    }
    ZVUtil::setPref(five00, GlobalAppService::kPlayingHistoryKey);

    QWidget screen;
    screen.resize(375, 667);
    screen.show();

    // --- reload to the first painted frame.
    bench::Stats reloadWall, reloadMainCpu, reloadAnchor;
    std::vector<bench::PlainRoom> plainRooms;
    for (const auto &room :
         service.fetchPlayingHistoryListModel().value_or(QList<std::shared_ptr<IdsFeedItem>>())) {
        const SmallRoomCellText text = smallRoomCellText(*room);
        plainRooms.push_back({ImageLoader::shared().cachedImage(QUrl(room->img())), text.title,
                              text.anchor.value_or(QString())});
    }
    for (int r = 0; r < runs; ++r) {
        auto *page = new ZVHistoryViewController;
        QWidget *v = page->view();
        v->setParent(&screen);
        ui::setFrame(v, QRectF(0, 0, 375, 667));
        page->setContentInset({0, 60, 0, 48});
        v->show();
        idle();
        const double c = bench::threadCpuMs(), w = bench::wallMs();
        page->reloadData();
        const bool ok =
            bench::waitFor([&] { return page->collectionView()->numberOfItemsInSection(0) == 500; }, 5000);
        paint(&screen);
        if (ok) {
            reloadWall.add(bench::wallMs() - w);
            reloadMainCpu.add(bench::threadCpuMs() - c);
        } else {
            ++reloadWall.failures;
        }
        delete page;
        idle();
        // The anchor, in turns: the same 500 rooms in Qt's own grid, made, shown and painted.
        const double pw = bench::wallMs();
        {
            bench::PlainRoomGrid plain(&screen, HotSmallStyleCollectionCell::cellSize(375),
                                       QSizeF(HotSmallStyleCollectionCell::cellSize(375).width(),
                                              HotSmallStyleCollectionCell::cellSize(375).width() * 0.5625));
            plain.append(plainRooms);
            plain.show();
            paint(&screen);
            if (plain.count() == 500)
                reloadAnchor.add(bench::wallMs() - pw);
            else
                ++reloadAnchor.failures;
        }
        idle();
    }

    // --- scroll: a first pass brings the pictures, a second is timed.
    auto *page = new ZVHistoryViewController;
    QWidget *v = page->view();
    v->setParent(&screen);
    ui::setFrame(v, QRectF(0, 0, 375, 667));
    page->setContentInset({0, 60, 0, 48});
    v->show();
    page->reloadData();
    const bool scrollLoaded =
        bench::waitFor([&] { return page->collectionView()->numberOfItemsInSection(0) == 500; }, 5000);
    ui::CollectionView *cv = page->collectionView();
    ImageLoader &loader = ImageLoader::shared();
    ui::BlurCache &blur = ui::BlurCache::shared();
    const std::vector<qreal> offsets = bench::scrollOffsets(-60, cv->maximumContentOffset().y());
    for (const qreal y : offsets) {
        cv->setContentOffset({0, y});
        paint(&screen);
        QCoreApplication::processEvents();
    }
    bench::waitFor([] { return false; }, 1500);
    blur.waitForJobs();
    cv->setContentOffset({0, -60});
    bench::waitFor([] { return false; }, 300);
    PlainGrid plain(service.fetchPlayingHistoryListModel().value_or(QList<std::shared_ptr<IdsFeedItem>>()));
    plain.scrollTo(-60);
    paint(plain.screen());
    const int decodesBefore = loader.decodeCount();
    const int blursBefore = blur.jobsRun();
    bench::Stats scroll, plainScroll;
    scroll.failures = scrollLoaded ? 0 : 1;
    int mostWidgets = 0, mostRows = 0;
    for (size_t step = 0; step < offsets.size(); ++step) {
        const qreal y = offsets[step];
        // Alternated, the first side turning each step.
        for (int side = 0; side < 2; ++side) {
            const double c = bench::threadCpuMs();
            if ((step + side) % 2 == 0) {
                cv->setContentOffset({0, y});
                paint(&screen);
                scroll.add(bench::threadCpuMs() - c);
            } else {
                plain.scrollTo(y);
                paint(plain.screen());
                plainScroll.add(bench::threadCpuMs() - c);
            }
        }
        idle();
        mostWidgets = std::max(mostWidgets, cv->cellWidgetCount());
        std::set<qreal> rowsInSight;
        for (ui::CollectionViewCell *cell : cv->visibleCells())
            rowsInSight.insert(ui::frame(cell).y());
        mostRows = std::max(mostRows, int(rowsInSight.size()));
    }
    bench::waitFor([] { return false; }, 300);
    blur.waitForJobs();
    const int secondDecodes = loader.decodeCount() - decodesBefore;
    const int secondBlurs = blur.jobsRun() - blursBefore;
    const qreal rowHeight = HotSmallStyleCollectionCell::cellSize(375).height() + 10;
    const int rowsInView = int(std::ceil(667 / rowHeight)) + 1;
    delete page;
    idle();

    read500.print("read of 500 stored rooms, CPU");
    readAnchor.print("  anchor: their JSON parsed by Qt, CPU");
    read500Wall.print("read of 500 stored rooms, wall");
    read5000Old.print("old: unbounded read of 5,000 on main, CPU");
    reloadWall.print("reload to first frame, wall");
    reloadAnchor.print("  anchor: 500 rooms in a QListView, wall");
    reloadMainCpu.print("reload to first frame, main-thread CPU");
    scroll.print("scroll step + repaint, CPU");
    plainScroll.print("  anchor: the same in plain Qt widgets, CPU");
    std::printf("cell widgets at most %d; rows in sight at most %d (%d cells); a row more: %d cells\n",
                mostWidgets, mostRows, mostRows * 2, (rowsInView + 1) * 2);
    std::printf("second pass: %d pictures decoded, %d blurs run (goal: 0 decoded)\n", secondDecodes,
                secondBlurs);

    // The limits are the goals these figures had in milliseconds (the read in 5, the reload in 50,
    // a scroll step at worst in 4) over the anchors' figures on the 8-core VM.
    bench::Goals goals;
    goals.ratioAtMost("read of 500 stored rooms, CPU p50", read500.at(0.5), readAnchor.at(0.5), 2.0,
                      read500.failures + readAnchor.failures);
    goals.ratioAtMost("reload to first frame, wall p50", reloadWall.at(0.5), reloadAnchor.at(0.5), 15.0,
                      reloadWall.failures + reloadAnchor.failures);
    goals.ratioAtMost("scroll step + repaint, CPU p95", scroll.at(0.95), plainScroll.at(0.95), 1.0,
                      scroll.failures);
    goals.check("cell widgets within the rows in sight and one more", mostWidgets <= (rowsInView + 1) * 2,
                QString("%1 widgets, at most %2").arg(mostWidgets).arg((rowsInView + 1) * 2));
    goals.check("second pass decodes no picture", secondDecodes == 0,
                QString("%1 decoded, %2 blurs").arg(secondDecodes).arg(secondBlurs));
    goals.runs("old: unbounded read of 5,000", read5000Old);
    bench::uptime();
    return goals.finish();
}
