// Costs of the reusing grid and list on the phone screen (375 x 667 points, offscreen):
//   open      a grid of 1,000 room cells (picture and two labels, two columns): build, load, paint;
//             opened again (its pictures shown before) beside Qt's own grid of the same rooms (a
//             QListView in icon mode, the anchor of the open, scroll and append figures), and with
//             pictures never shown beside the same cells as plain Qt widgets, runs alternated
//   scroll    one 12-point scroll step and the repaint it causes, down the whole grid
//   append    20 rooms added at the end of the 1,000 (the cells on screen stay)
//   chat      a line added to a 171-line chat list and the list scrolled to it, the list alone
//             repainted; the same with the static table (which makes every row again) in a window
//             of its own, runs alternated from the same start; and the anchors: the same lines
//             as plain Qt labels, bare and each in two plain widgets as a cell holds its label
//   reloads   100 reloads of the 1,000 rooms: cell widgets and resident memory before and after
// Each figure is the thread's CPU time (a shared machine's wall time also counts other processes),
// with the wall time beside it; each goal prints PASS or FAIL with the machine's load. Options:
// --runs N (default 200 for the per-step figures).
#include "bench/BenchSupport.h"
#include "bench/PlainQt.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/lists/ListView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>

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

std::vector<QPixmap> &covers() {
    static std::vector<QPixmap> covers;
    return covers;
}

// Pictures no view has shown yet, as a first open of a list shows them.
void newCovers() {
    covers().clear();
    for (int k = 0; k < 6; ++k) {
        QPixmap pm(320, 180);
        pm.fill(QColor::fromHsv(k * 60, 160, 200));
        covers().push_back(pm);
    }
}

QPixmap cover(int i) {
    if (covers().empty())
        newCovers();
    return covers()[size_t(i) % covers().size()];
}

QString roomTitle(int i) {
    return QStringLiteral("直播间 %1 · 周末排位赛").arg(i + 1);
}

QString roomDetail(int i) {
    return QStringLiteral("主播%1  %2 人在看").arg(i % 997).arg(i * 37 % 9000);
}

class RoomCell : public ui::CollectionViewCell {
public:
    RoomCell() {
        picture = new ui::ImageView(contentView());
        picture->setContentMode(ui::ContentMode::AspectFill);
        title = new ui::Label(contentView());
        title->setPixelFont(13);
        detail = new ui::Label(contentView());
        detail->setPixelFont(11);
        contentView()->setBackgroundColor(Qt::white);
    }
    void setRoom(int i) {
        picture->setImage(cover(i));
        title->setText(roomTitle(i));
        detail->setText(roomDetail(i));
    }
    ui::ImageView *picture;
    ui::Label *title, *detail;

protected:
    void layoutSubviews() override {
        const qreal w = bounds().width();
        ui::setFrame(picture, QRectF(0, 0, w, w * 9 / 16));
        ui::setFrame(title, QRectF(6, w * 9 / 16 + 3, w - 12, 16));
        ui::setFrame(detail, QRectF(6, w * 9 / 16 + 19, w - 12, 14));
    }
};

class Grid : public ui::CollectionViewDataSource {
public:
    int count = 1000;
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override { return count; }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &p) override {
        auto *cell = static_cast<RoomCell *>(cv->dequeueReusableCellWithReuseIdentifier("Room", p));
        cell->setRoom(p.item());
        return cell;
    }
};

using bench::idle;
using bench::paint;

// The grid's rooms for Qt's own grid, the anchor of the open, scroll and append figures.
std::vector<bench::PlainRoom> plainRooms(int from, int count) {
    std::vector<bench::PlainRoom> rooms;
    for (int i = from; i < from + count; ++i)
        rooms.push_back({cover(i), roomTitle(i), roomDetail(i)});
    return rooms;
}

constexpr qreal kCellWidth = (375 - 30) * 0.5;

// The goals' limits: the milliseconds these figures were held to (the open in 5, a scroll step in 3
// and at worst 8, 20 rooms appended in 2, a chat line with its animated scroll in 1 at worst) over
// the anchors' figures on the 8-core VM.
constexpr double kOpenLimit = 0.7, kScrollLimit = 1.5, kScrollWorstLimit = 3.0, kAppendLimit = 5.0,
                 kAnimatedAppendLimit = 0.5;

bench::PlainRoomGrid *openPlainGrid(QWidget *screen, int count) {
    auto *plain = new bench::PlainRoomGrid(screen, QSizeF(kCellWidth, kCellWidth * 0.0625 * 9 + 34),
                                           QSizeF(kCellWidth, kCellWidth * 9 / 16));
    plain->append(plainRooms(0, count));
    plain->show();
    paint(screen);
    return plain;
}

ui::CollectionView *openGrid(QWidget *screen, Grid *grid) {
    auto *layout = new ui::FlowLayout;
    const qreal w = (375 - 30) * 0.5;
    layout->setItemSize({w, w * 0.0625 * 9 + 34});
    layout->setSectionInset({10, 10, 10, 10});
    auto *cv = new ui::CollectionView(QRectF(0, 0, 375, 667), layout, screen);
    cv->registerClass<RoomCell>(QStringLiteral("Room"));
    cv->setDataSource(grid);
    cv->reloadData();
    cv->show();
    paint(screen);
    return cv;
}

// The anchor of the open: the grid's first twelve cells (six rows, as the grid makes) as plain Qt
// widgets, each a white widget holding its picture in a label that scales it to fit (smoothly, once,
// as the grid's picture view does) and two text labels; shown and painted.
QWidget *openPlainCells(QWidget *screen) {
    auto *grid = new QWidget(screen);
    grid->setGeometry(0, 0, 375, 667);
    const qreal w = (375 - 30) * 0.5, h = w * 0.0625 * 9 + 34;
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    for (int i = 0; i < 12; ++i) {
        auto *cell = new QWidget(grid);
        cell->setGeometry(QRectF(10 + (i % 2) * (w + 10), 10 + (i / 2) * (h + 10), w, h).toRect());
        cell->setAutoFillBackground(true);
        cell->setPalette(white);
        auto *picture = new QLabel(cell);
        picture->setScaledContents(true);
        picture->setPixmap(cover(i));
        picture->setGeometry(QRectF(0, 0, w, w * 9 / 16).toRect());
        auto *title = new QLabel(roomTitle(i), cell);
        title->setFont(ui::systemFont(13));
        title->setGeometry(QRectF(6, w * 9 / 16 + 3, w - 12, 16).toRect());
        auto *detail = new QLabel(roomDetail(i), cell);
        detail->setFont(ui::systemFont(11));
        detail->setGeometry(QRectF(6, w * 9 / 16 + 19, w - 12, 14).toRect());
    }
    grid->show();
    paint(screen);
    return grid;
}

QString chatLine(int i) {
    static const char *const lines[] = {"来了来了", "主播这波操作太秀了！！",
                                        "这局能赢吗？感觉对面的打野一直在反我们的野区，要小心一点", "666",
                                        "刚下班就赶过来看直播，今天打到几点呀？"};
    return QStringLiteral("观众%1：%2").arg(i).arg(QString::fromUtf8(lines[i % 5]));
}

class ChatCell : public ui::CollectionViewCell {
public:
    ChatCell() : label(new ui::Label(contentView())) {
        label->setNumberOfLines(0);
        label->setPixelFont(14);
    }
    QSizeF sizeThatFits(const QSizeF &size) const override {
        return {size.width(), label->sizeThatFits(QSizeF(size.width() - 20, 0)).height() + 8};
    }
    ui::Label *label;

protected:
    void layoutSubviews() override { ui::setFrame(label, bounds().adjusted(10, 4, -10, -4)); }
};

class Chat : public ui::ListViewDataSource {
public:
    std::vector<QString> lines;
    int listViewNumberOfRowsInSection(ui::ListView *, int) override { return int(lines.size()); }
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *l, const ui::IndexPath &p) override {
        auto *cell = static_cast<ChatCell *>(l->dequeueReusableCellWithIdentifier("Chat", p));
        cell->label->setText(lines[size_t(p.row)]);
        return cell;
    }
};

// The static table as the room's chat used it: every row a cell of its own, made again on reload.
// The table keeps (hidden) the cells it no longer shows; their maker deletes them after the next
// reload, outside the timed step, or they would pile up in the window the list is painted in.
struct TableChat {
    ui::TableView *table;
    std::vector<QString> lines;
    std::vector<QPointer<ui::TableViewCell>> shown, fresh; // cells of the last reload but one, of the last
    void dropOldCells() {
        for (const auto &cell : shown)
            delete cell.data();
        shown = std::move(fresh);
        fresh.clear();
    }
    explicit TableChat(QWidget *screen) : table(new ui::TableView(screen)) {
        ui::setFrame(table, QRectF(0, 0, 375, 667));
        table->numberOfSections = [] { return 1; };
        table->numberOfRowsInSection = [this](int) { return int(lines.size()); };
        table->heightForHeaderInSection = [](int) { return 0.0; };
        table->cellForRowAtIndexPath = [this](const ui::IndexPath &p) {
            auto *cell = new ui::TableViewCell;
            fresh.push_back(cell);
            cell->textLabel()->setText(lines[size_t(p.row)]);
            cell->textLabel()->setNumberOfLines(0);
            cell->setRowHeight(cell->textLabel()->sizeThatFits(QSizeF(345, 0)).height() + 8);
            return cell;
        };
        table->show();
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsOption(argc, argv, 200);

    QWidget screen;
    screen.resize(375, 667);
    screen.show();
    Grid grid;
    // Warm up fonts, pictures and the first widgets once; every measured run starts from the same state.
    delete openGrid(&screen, &grid);

    // The grid opened again, its pictures shown before (as the picture cache keeps them); and, runs
    // alternated, opened with pictures never shown, beside the same cells in plain Qt.
    delete openPlainCells(&screen);
    const std::vector<QPixmap> shown = covers();
    Samples open, plainOpen, openNewPictures, plainNewPictures;
    for (int r = 0; r < std::max(20, runs / 10); ++r) {
        covers() = shown;
        ui::CollectionView *cv = nullptr;
        bench::PlainRoomGrid *plainGrid = nullptr;
        for (int side = 0; side < 2; ++side) {
            if ((side + r) % 2) {
                plainOpen.time([&] { plainGrid = openPlainGrid(&screen, 1000); });
                delete plainGrid;
            } else {
                open.time([&] { cv = openGrid(&screen, &grid); });
                delete cv;
            }
            idle();
        }
        for (int side = 0; side < 2; ++side) {
            newCovers();
            if ((side + r) % 2) {
                QWidget *plain = nullptr;
                plainNewPictures.time([&] { plain = openPlainCells(&screen); });
                delete plain;
            } else {
                openNewPictures.time([&] { cv = openGrid(&screen, &grid); });
                delete cv;
            }
            idle();
        }
    }
    covers() = shown;

    // Each side in a window of its own: painting a widget visits every widget of its window.
    QWidget plainScreen;
    plainScreen.resize(375, 667);
    plainScreen.show();
    std::unique_ptr<bench::PlainRoomGrid> plainGrid(openPlainGrid(&plainScreen, 1000));
    ui::CollectionView *cv = openGrid(&screen, &grid);
    Samples scroll, plainScroll;
    int mostWidgets = 0, mostRows = 0;
    for (qreal y = 0; y <= cv->maximumContentOffset().y() && int(scroll.cpu.size()) < runs * 10; y += 12) {
        for (int side = 0; side < 2; ++side) {
            if ((side + int(y / 12)) % 2) {
                plainScroll.time([&] {
                    plainGrid->scrollTo(y);
                    paint(&plainScreen);
                });
            } else {
                scroll.time([&] {
                    cv->setContentOffset({0, y});
                    paint(&screen);
                });
            }
        }
        idle();
        mostWidgets = std::max(mostWidgets, cv->cellWidgetCount());
        std::set<qreal> rows;
        for (ui::CollectionViewCell *cell : cv->visibleCells())
            rows.insert(ui::frame(cell).y());
        mostRows = std::max(mostRows, int(rows.size()));
    }
    const int visibleRows = int(std::ceil(667 / 141.0)) + 1; // rows a 667-point window can touch

    Samples append, plainAppend;
    for (int r = 0; r < std::max(20, runs / 10); ++r) {
        grid.count = 1000;
        cv->reloadData();
        cv->setContentOffset({0, 30000});
        std::vector<ui::IndexPath> added;
        for (int i = 1000; i < 1020; ++i)
            added.push_back(ui::IndexPath::forItem(i, 0));
        grid.count = 1020;
        append.time([&] { cv->insertItemsAtIndexPaths(added); });
        idle();
        const std::vector<bench::PlainRoom> more = plainRooms(plainGrid->count(), 20);
        plainAppend.time([&] { plainGrid->append(more); });
        idle();
    }

    grid.count = 1000;
    cv->reloadData();
    cv->setContentOffset({0, 20000});
    for (int i = 0; i < 20; ++i) { // the first reloads settle the allocator
        cv->reloadData();
        idle();
    }
    const int widgetsBefore = cv->cellWidgetCount();
    const long rssBefore = bench::residentKb();
    for (int i = 0; i < 100; ++i) {
        cv->reloadData();
        idle();
    }
    const long rssAfter100 = bench::residentKb();
    for (int i = 0; i < 100; ++i) {
        cv->reloadData();
        idle();
    }
    const long rssAfter200 = bench::residentKb();
    const int widgetsAfter = cv->cellWidgetCount();
    delete cv;

    // The chat list at 171 lines: the reusing list against the static table, alternated.
    Chat chat;
    auto *list = new ui::ListView(QRectF(0, 0, 375, 667), &screen);
    list->registerClass<ChatCell>(QStringLiteral("Chat"));
    list->setDataSource(&chat);
    list->show();
    // The table has a window of its own: painting a widget visits every widget of its window, and
    // the table's rows would be counted in the list's figure (and the list's in the table's).
    QWidget tableScreen;
    tableScreen.resize(375, 667);
    tableScreen.show();
    TableChat table(&tableScreen);
    Samples listAppend, listAppendAnimated, tableAppend;
    const int chatRuns = std::max(20, runs / 4);
    for (int r = 0; r < chatRuns; ++r) {
        chat.lines.clear();
        table.lines.clear();
        for (int i = 0; i < 170; ++i) {
            chat.lines.push_back(chatLine(i));
            table.lines.push_back(chatLine(i));
        }
        list->reloadData();
        list->scrollToBottom(false);
        table.table->reloadData();
        table.dropOldCells();
        paint(&screen);
        paint(&tableScreen);
        idle();
        chat.lines.push_back(chatLine(170 + r));
        listAppend.time([&] {
            list->insertRowsAtIndexPaths({ui::IndexPath::forRow(170, 0)});
            list->scrollToBottom(false);
            paint(list);
        });
        idle();
        chat.lines.push_back(chatLine(171 + r));
        listAppendAnimated.time([&] {
            list->insertRowsAtIndexPaths({ui::IndexPath::forRow(171, 0)});
            list->scrollToBottom(true);
        });
        list->stopScrolling();
        idle();
        table.lines.push_back(chatLine(170 + r));
        tableAppend.time([&] {
            table.table->reloadData();
            paint(table.table);
        });
        table.dropOldCells();
        idle();
    }

    // The anchors of the chat figure: the same lines as plain Qt labels (wrapped, the list's font)
    // in a plain window, with no list: bare labels, and labels each in two plain widgets, as a list
    // cell holds its label (the cell and its content view). A new line comes in at the bottom, the
    // row of the line that left the top taking it (its height measured again, as the list measures
    // the new row only), every row moves up by its height, and the window is painted: the text
    // drawing the list's step cannot do without. The window is shown once its rows are made, so
    // they are shown with it and painted.
    struct Anchor {
        QWidget screen;
        std::vector<QLabel *> labels;
        std::vector<QWidget *> rows; // what moves: the label itself, or its outer widget
        std::vector<int> heights;    // each row's height, measured when its text is set
        Samples append;
        explicit Anchor(bool wrapped) {
            screen.resize(375, 667);
            for (int i = 0; i < 40; ++i) {
                QWidget *row = &screen;
                if (wrapped) {
                    row = new QWidget(&screen);
                    (new QWidget(row))->setObjectName(QStringLiteral("content"));
                }
                QWidget *holder = wrapped ? row->findChild<QWidget *>(QStringLiteral("content")) : &screen;
                auto *label = new QLabel(chatLine(i), holder);
                label->setWordWrap(true);
                label->setFont(ui::systemFont(14));
                labels.push_back(label);
                rows.push_back(wrapped ? row : label);
                heights.push_back(label->heightForWidth(355) + 8);
            }
            place();
            screen.show();
        }
        void place() {
            int y = 667;
            for (size_t i = labels.size(); i-- > 0;) {
                const int h = heights[i];
                y -= h;
                if (rows[i] == labels[i]) {
                    labels[i]->setGeometry(10, y + 4, 355, h - 8);
                } else {
                    rows[i]->setGeometry(0, y, 375, h);
                    labels[i]->parentWidget()->setGeometry(0, 0, 375, h);
                    labels[i]->setGeometry(10, 4, 355, h - 8);
                }
            }
        }
        void step(int r) {
            append.time([&] {
                std::rotate(labels.begin(), labels.begin() + 1, labels.end());
                std::rotate(rows.begin(), rows.begin() + 1, rows.end());
                std::rotate(heights.begin(), heights.begin() + 1, heights.end());
                labels.back()->setText(chatLine(40 + r));
                heights.back() = labels.back()->heightForWidth(355) + 8;
                place();
                paint(&screen);
            });
        }
    };
    Anchor bareLabels(false), cellLabels(true);
    paint(&bareLabels.screen);
    paint(&cellLabels.screen);
    for (int r = 0; r < chatRuns; ++r) {
        idle();
        // Alternated, the first side turning each run.
        (r % 2 ? cellLabels : bareLabels).step(r);
        (r % 2 ? bareLabels : cellLabels).step(r);
    }

    std::printf("bench_ui_lists: 375 x 667 offscreen, Qt %s\n", qVersion());
    open.print("grid open (1,000 rooms, painted)", "pictures shown before");
    plainOpen.print("anchor: Qt's own grid of them", "a QListView in icon mode");
    openNewPictures.print("grid open, pictures never shown", "each scaled to its cell once");
    plainNewPictures.print("anchor: the cells in plain Qt", "the same 12 new pictures and 24 labels");
    scroll.print("grid 12-point scroll + repaint", "down the whole grid");
    plainScroll.print("anchor: Qt's own grid, the same", "in a window of its own");
    std::printf("%-34s most %d cell widgets, %d rows of cells; a 667-point window touches %d rows (goal <= "
                "(rows + 2) x 2 = %d)\n",
                "grid cell widgets", mostWidgets, mostRows, visibleRows, (visibleRows + 2) * 2);
    append.print("grid append 20 at the end", "the cells on screen stay");
    plainAppend.print("anchor: Qt's own grid, 20 rows more", "laid out again");
    listAppend.print("chat list append + scroll + paint", "the list alone repainted");
    listAppendAnimated.print("chat list append + animated scroll", "the scroll's frames follow");
    tableAppend.print("static table append + paint", "the table makes every row again");
    bareLabels.append.print("anchor: plain labels, a line in", "the same lines' drawing alone");
    cellLabels.append.print("anchor: labels in 2 plain widgets", "a cell's widgets, no list");
    std::printf("%-34s cell widgets %d -> %d; resident %ld kB -> %ld kB (100) -> %ld kB (200)\n",
                "grid 100 reloads", widgetsBefore, widgetsAfter, rssBefore, rssAfter100, rssAfter200);

    bench::Goals goals;
    auto cpu = [](const Samples &s, double q) { return Samples::pct(s.cpu, q); };
    goals.ratioAtMost("grid open, CPU p50", cpu(open, 0.5), cpu(plainOpen, 0.5), kOpenLimit, open.failed);
    goals.ratioAtMost("grid scroll step + repaint, CPU p50", cpu(scroll, 0.5), cpu(plainScroll, 0.5),
                      kScrollLimit, scroll.failed);
    goals.ratioAtMost("grid scroll step + repaint, CPU p95", cpu(scroll, 0.95), cpu(plainScroll, 0.95),
                      kScrollWorstLimit, scroll.failed);
    goals.check("grid cell widgets within the rows in sight and two more",
                mostWidgets <= (visibleRows + 2) * 2,
                QString("%1 widgets, at most %2").arg(mostWidgets).arg((visibleRows + 2) * 2));
    goals.ratioAtMost("grid append 20, CPU p50", cpu(append, 0.5), cpu(plainAppend, 0.5), kAppendLimit,
                      append.failed);
    // The list's own share: at most a quarter more than plain Qt drawing the same lines in the same
    // widgets (a label in a cell and its content view).
    goals.ratioAtMost("chat list append + scroll + paint, CPU p95", cpu(listAppend, 0.95),
                      cpu(cellLabels.append, 0.95), 1.25, listAppend.failed);
    std::printf("  (bare labels, a line in: %.3f ms p95)\n", cpu(bareLabels.append, 0.95));
    goals.ratioAtMost("chat list append + animated scroll, CPU p95", cpu(listAppendAnimated, 0.95),
                      cpu(cellLabels.append, 0.95), kAnimatedAppendLimit, listAppendAnimated.failed);
    bench::uptime();
    return goals.finish();
}
