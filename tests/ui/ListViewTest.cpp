#include "Finger.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A line whose height is its text's: 20 points per "line" of the text, plus 4.
class LineCell : public ui::CollectionViewCell {
public:
    int lines = 1;
    QSizeF sizeThatFits(const QSizeF &size) const override { return {size.width(), 20.0 * lines + 4}; }
};

class Lines : public ui::ListViewDataSource, public ui::ListViewDelegate {
public:
    std::vector<int> rows; // lines per row
    std::optional<qreal> fixed;
    qreal sectionHeader = 0;
    int fills = 0;
    int listViewNumberOfRowsInSection(ui::ListView *, int) override { return int(rows.size()); }
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *l, const ui::IndexPath &p) override {
        ++fills;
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
        for (int i = 0; i < count; ++i)
            lines.rows.push_back(1 + i % 3);
        list->registerClass<LineCell>(QStringLiteral("Line"));
        list->setDataSource(&lines);
        list->setDelegate(&lines);
        root.show();
        list->reloadData();
    }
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
    c.lines.rows.push_back(5);
    c.list->insertRowsAtIndexPaths({ui::IndexPath::forRow(171, 0)});
    EXPECT_EQ(c.list->measuredRowCount(), m0 + 172);
    for (ui::CollectionViewCell *cell : before)
        EXPECT_TRUE(c.list->indexPathForCell(cell).has_value());
    c.list->scrollToBottom(true);
    c.clock.advance(1);
    EXPECT_DOUBLE_EQ(c.list->contentOffset().y(), c.expectedHeight() - 667);
    EXPECT_NE(c.list->cellForRowAtIndexPath(ui::IndexPath::forRow(171, 0)), nullptr);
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
    c.lines.fixed = -3;
    c.lines.sectionHeader = -7;
    c.list->reloadData();
    EXPECT_DOUBLE_EQ(c.list->contentSize().height(), 150);
    EXPECT_TRUE(c.list->visibleCells().empty());
}
