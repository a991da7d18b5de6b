/*
 * Checks how a list lays out rows of differing heights: when it measures them, what it keeps as
 * rows come and go, and where they end up on screen. Lines supplies the row data, Chat wires it to
 * a 375 by 667 list, and the tests compare the list's geometry with sums worked out from the same
 * data. Running counts of measurements and cell fills show whether work was redone or reused. Each
 * test changes the data first and only then tells the list.
 */
#include "Finger.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/lists/ListView.h"
#include "platform/ui/views/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A line whose height is its text's: 20 points per "line" of the text, plus 4.
class LineCell : public ui::CollectionViewCell {
public:
    int lines = 1;
    // The height ignores the width: 1 line gives 24, 3 give 64, and 0 still gives 4. A new width
    // therefore shows in the count of measurements, not in the heights.
    QSizeF sizeThatFits(const QSizeF &size) const override { return {size.width(), 20.0 * lines + 4}; }
};

class Lines : public ui::ListViewDataSource, public ui::ListViewDelegate {
public:
    std::vector<int> rows; // lines per row
    // Empty leaves the rows to be measured through their cells; a value is taken as the height of
    // every row.
    std::optional<qreal> fixed;
    qreal sectionHeader = 0;
    int fills = 0;
    int listViewNumberOfRowsInSection(ui::ListView *, int) override { return int(rows.size()); }
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *l, const ui::IndexPath &p) override {
        ++fills;
        // The cast holds because Chat registers LineCell under this identifier. A reused cell
        // still carries its last row's lines, so they are set on every fill.
        auto *cell = static_cast<LineCell *>(l->dequeueReusableCellWithIdentifier("Line", p));
        cell->lines = p.row < int(rows.size()) ? rows[size_t(p.row)] : 0;
        return cell;
    }
    std::optional<qreal> listViewHeightForRowAtIndexPath(ui::ListView *, const ui::IndexPath &) override {
        return fixed;
    }
    qreal listViewHeightForHeaderInSection(ui::ListView *, int) override { return sectionHeader; }
};

struct Chat {
    ManualClock clock;
    ui::View root{QRectF(0, 0, 375, 667)};
    ui::ListView *list = new ui::ListView(QRectF(0, 0, 375, 667), &root);
    Lines lines;

    explicit Chat(int count) {
        // Heights repeat 24, 44, 64, so every three rows take 132 points. With a count of 0 a test
        // fills rows itself and reloads.
        for (int i = 0; i < count; ++i)
            lines.rows.push_back(1 + i % 3);
        list->registerClass<LineCell>(QStringLiteral("Line"));
        list->setDataSource(&lines);
        list->setDelegate(&lines);
        root.show();
        list->reloadData();
    }
    // Sums the rows as they stand at the call: 171 of them are 57 groups of 132, or 7524. Headers,
    // footers and a fixed row height are left out.
    qreal expectedHeight() const {
        qreal h = 0;
        for (int n : lines.rows)
            h += 20.0 * n + 4;
        return h;
    }
};

} // namespace

TEST(ListView, RowsKeepTheirMeasuredHeightsUntilReloadOrANewWidth) {
    Chat c(0);
    for (int i = 0; i < 171; ++i)
        c.lines.rows.push_back(1 + i % 3);
    // The counter runs on across reloads, so later checks are relative to this value.
    const int m0 = c.list->measuredRowCount();
    c.list->reloadData();
    EXPECT_EQ(c.list->measuredRowCount(), m0 + 171);
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), c.expectedHeight());
    qreal y = 0;
    for (int r = 0; r < 171; ++r) {
        const QRectF f = c.list->rectForRowAtIndexPath(ui::IndexPath::forRow(r, 0));
        ASSERT_DOUBLE_EQ(f.top(), y) << r;
        ASSERT_DOUBLE_EQ(f.height(), 20.0 * (1 + r % 3) + 4) << r;
        y = f.bottom();
    }

    // A line added at the end is the only one measured; the lines on screen stay.
    c.list->scrollToBottom(false);
    const auto before = c.list->visibleCells();
    // The data source must hold the new row before the list hears of it, because the list reads
    // counts and lines back from it.
    c.lines.rows.push_back(5);
    c.list->insertRowsAtIndexPaths({ui::IndexPath::forRow(171, 0)});
    EXPECT_EQ(c.list->measuredRowCount(), m0 + 172);
    for (ui::CollectionViewCell *cell : before)
        EXPECT_TRUE(c.list->indexPathForCell(cell).has_value());
    c.list->scrollToBottom(true);
    c.clock.advance(1);
    EXPECT_DOUBLE_EQ(c.list->contentOffset().y(), c.expectedHeight() - 667);
    EXPECT_NE(c.list->cellForRowAtIndexPath(ui::IndexPath::forRow(171, 0)), nullptr);
    // Cells are reused, not made for each of the 172 rows: 27 of the shortest fit in 667, with 4
    // to spare.
    EXPECT_LE(c.list->cellWidgetCount(), 667 / 24 + 4);

    // A reload measures again (the heights may have changed); so does a new width.
    c.lines.rows[0] = 10;
    c.list->reloadData();
    EXPECT_EQ(c.list->measuredRowCount(), m0 + 172 + 172);
    EXPECT_DOUBLE_EQ(c.list->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 204);
    ui::setFrame(c.list, QRectF(0, 0, 320, 667));
    c.list->layoutVisibleItems();
    EXPECT_EQ(c.list->measuredRowCount(), m0 + 3 * 172);
    EXPECT_DOUBLE_EQ(c.list->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).width(), 320);
}

TEST(ListView, HeaderFooterAndSectionHeadersFrameTheRows) {
    Chat c(0);
    c.lines.rows = {1, 1};
    c.lines.sectionHeader = 30;
    auto *header = new ui::View(QRectF(0, 0, 10, 100));
    auto *footer = new ui::View(QRectF(0, 0, 10, 50));
    c.list->setHeaderView(header);
    c.list->setFooterView(footer);
    c.list->reloadData();
    EXPECT_EQ(ui::frame(header), QRectF(0, 0, 375, 100));
    // The header's 100 and the section header's 30 put the first row at 130; two rows of 24 then
    // bring the footer to 178 and the end to 228.
    EXPECT_DOUBLE_EQ(c.list->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).top(), 130);
    EXPECT_EQ(ui::frame(footer), QRectF(0, 130 + 48, 375, 50));
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), 228);

    // A fixed height from the delegate wins over measuring; bad heights count as zero.
    c.lines.fixed = 44;
    c.list->reloadData();
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), 100 + 30 + 88 + 50);
    c.lines.fixed = std::nan("");
    c.list->reloadData();
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), 100 + 30 + 50);
    // With rows and section header both at zero, only the outer header and footer remain, 100 +
    // 50, and no cell is shown.
    c.lines.fixed = -3;
    c.lines.sectionHeader = -7;
    c.list->reloadData();
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), 150);
    EXPECT_TRUE(c.list->visibleCells().empty());
}

namespace {

std::vector<ui::IndexPath> firstRows(int n) {
    std::vector<ui::IndexPath> paths;
    for (int r = 0; r < n; ++r)
        paths.push_back(ui::IndexPath::forRow(r, 0));
    return paths;
}

} // namespace

TEST(ListView, RowsTakenFromTheTopKeepTheOthersWidgetsHeightsAndPlaces) {
    Chat c(171);
    c.list->scrollToBottom(false);
    c.list->selectItemAtIndexPath(ui::IndexPath::forRow(165, 0), false,
                                  ui::CollectionView::ScrollPositionNone);
    // Where a cell stood before the deletion, measured from the top of the view. Row 165 starts at
    // 7260 under an offset of 6857, so it shows at 403.
    struct Shown {
        ui::CollectionViewCell *cell;
        int row;
        qreal screenY;
    };
    std::vector<Shown> shown;
    for (ui::CollectionViewCell *cell : c.list->visibleCells())
        shown.push_back(
            {cell, c.list->indexPathForCell(cell)->row, ui::frame(cell).top() - c.list->contentOffset().y()});
    const int measured = c.list->measuredRowCount(), fills = c.lines.fills,
              widgets = c.list->cellWidgetCount();

    // These 20 rows are 860 points high: six groups of 132, then 24 and 44. The offset has to fall
    // by the same 860, from 6857 to 5997, for the shown rows to keep their places.
    c.lines.rows.erase(c.lines.rows.begin(), c.lines.rows.begin() + 20);
    c.list->deleteRowsAtIndexPaths(firstRows(20));
    EXPECT_EQ(c.list->numberOfRowsInSection(0), 151);
    EXPECT_EQ(c.list->measuredRowCount(), measured);
    EXPECT_EQ(c.lines.fills, fills);
    EXPECT_EQ(c.list->cellWidgetCount(), widgets);
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), c.expectedHeight());
    for (const Shown &s : shown) {
        ASSERT_EQ(c.list->indexPathForCell(s.cell), ui::IndexPath::forRow(s.row - 20, 0));
        EXPECT_DOUBLE_EQ(ui::frame(s.cell).top() - c.list->contentOffset().y(), s.screenY) << s.row;
    }
    EXPECT_EQ(c.list->indexPathsForSelectedItems(),
              std::vector<ui::IndexPath>{ui::IndexPath::forRow(145, 0)});
    // A line added at the end after the trim measures that line only.
    c.lines.rows.push_back(2);
    c.list->insertRowsAtIndexPaths({ui::IndexPath::forRow(151, 0)});
    EXPECT_EQ(c.list->measuredRowCount(), measured + 1);
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), c.expectedHeight());
}

TEST(ListView, TakingRowsFromTheTopWhileReadingScrollingOrOutOfOrder) {
    struct Case {
        const char *what;
        int deleteFrom; // the first row deleted
        bool atTop, animating;
    };
    for (const Case k : {Case{"the rows being read go: the new first row shows", 0, true, false},
                         Case{"a scroll to the end under way still ends at the end", 0, false, true},
                         Case{"rows not at the top reload", 5, false, false}}) {
        SCOPED_TRACE(k.what);
        Chat c(171);
        if (!k.atTop)
            c.list->setContentOffset({0, 1500});
        if (k.animating)
            c.list->scrollToBottom(true);
        // Leaves the animated scroll part way, so the deletion lands in the middle of it; the full
        // second further down lets it finish.
        c.clock.advance(0.1);
        const int measured = c.list->measuredRowCount();
        c.lines.rows.erase(c.lines.rows.begin() + k.deleteFrom, c.lines.rows.begin() + k.deleteFrom + 20);
        std::vector<ui::IndexPath> paths;
        for (int r = k.deleteFrom; r < k.deleteFrom + 20; ++r)
            paths.push_back(ui::IndexPath::forRow(r, 0));
        c.list->deleteRowsAtIndexPaths(paths);
        c.clock.advance(1);
        EXPECT_DOUBLE_EQ(c.list->contentSize().height(), c.expectedHeight());
        // After a cut at the top the remaining heights are still in use; a cut starting at row 5
        // measures all 151 remaining rows again.
        EXPECT_EQ(c.list->measuredRowCount(), k.deleteFrom > 0 ? measured + 151 : measured);
        // At offset 0 there is no room to scroll back by the deleted height, so the list stays at
        // the top and shows what was row 20, with 3 lines.
        if (k.atTop) {
            EXPECT_DOUBLE_EQ(c.list->contentOffset().y(), 0);
            auto *first = c.list->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(static_cast<LineCell *>(first)->lines, c.lines.rows[0]);
            EXPECT_DOUBLE_EQ(ui::frame(first).top(), 0);
        }
        if (k.animating) {
            // The scroll must end at the new end, 6664 - 667 = 5997, not at the 6857 it set out
            // for.
            EXPECT_DOUBLE_EQ(c.list->contentOffset().y(), c.expectedHeight() - 667);
        }
    }
}

TEST(ListView, ShownRowsStayPutAndARowMovedByOthersGoesBackOnTheNextStep) {
    Chat c(171);
    c.list->scrollToBottom(false);
    ui::CollectionViewCell *cell = c.list->cellForRowAtIndexPath(ui::IndexPath::forRow(165, 0));
    ASSERT_NE(cell, nullptr);
    const QRectF row = c.list->rectForRowAtIndexPath(ui::IndexPath::forRow(165, 0));
    ASSERT_EQ(ui::frame(cell), row);
    int moves = 0;
    QObject::connect(cell, &ui::View::frameChanged, [&moves] { ++moves; });

    // Lines added at the end and scrolled to leave the shown rows where they are.
    for (int i = 0; i < 3; ++i) {
        c.lines.rows.push_back(1);
        c.list->insertRowsAtIndexPaths({ui::IndexPath::forRow(171 + i, 0)});
        c.list->scrollToBottom(false);
    }
    // The count of moves means something only if row 165 still has the same widget. The three new
    // rows add 72 points, which takes it from 403 to 331 on screen, still in view.
    ASSERT_EQ(c.list->cellForRowAtIndexPath(ui::IndexPath::forRow(165, 0)), cell);
    EXPECT_EQ(moves, 0);

    // Moved through the frame (by a point's fraction too) or with Qt's own calls, it returns.
    const struct {
        const char *how;
        std::function<void()> move;
    } cases[] = {
        {"frame", [&] { ui::setFrame(cell, row.translated(0, 30)); }},
        {"fraction", [&] { ui::setFrame(cell, row.translated(0, 0.25)); }},
        {"qt", [&] { cell->move(cell->x(), cell->y() + 30); }},
    };
    qreal nudge = 0;
    for (const auto &k : cases) {
        k.move();
        // Swings between 1 and 0 so that each offset differs from the one before and the list has
        // a real scroll step to act on.
        nudge = nudge == 0 ? 1 : 0;
        c.list->setContentOffset({0, c.list->maximumContentOffset().y() - nudge});
        // Both are compared because geometry holds whole pixels, where a quarter-point shift may
        // not show.
        EXPECT_EQ(ui::frame(cell), row) << k.how;
        EXPECT_EQ(cell->geometry(), ui::pixelRect(row)) << k.how;
    }
}
