/*
 * Checks the flow layout as plain geometry, with no widgets shown. A table of cases feeds section
 * sizes, insets and spacings to the layout function and compares the frames and content size it
 * returns. A separate test fills the attributes store by hand and checks its lookups by rectangle
 * and by index path, then the removal of trailing sections.
 */
#include "platform/ui/lists/FlowLayout.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// One row of the table, filled by position, so a change in the order of the fields must be carried
// into each case.
struct FlowCase {
    const char *name;
    Qt::Orientation dir;
    QSizeF view;
    std::vector<ui::FlowSectionInput> sections;
    // Expected: per section, the item frames and the header/footer frames.
    std::vector<std::vector<QRectF>> items;
    // Read with the same index as items, so both need an entry for each section; nullopt means
    // that the section must have none.
    std::vector<std::optional<QRectF>> headers, footers;
    QSizeF content;
};

// The inset is given as left, top, right, bottom. Line spacing separates lines, item spacing is
// the least gap between neighbours within a line.
ui::FlowSectionInput section(std::vector<QSizeF> sizes, QMarginsF inset, qreal line, qreal item,
                             QSizeF header = {0, 0}, QSizeF footer = {0, 0}) {
    ui::FlowSectionInput s;
    s.itemSizes = std::move(sizes);
    s.inset = inset;
    s.lineSpacing = line;
    s.itemSpacing = item;
    s.headerSize = header;
    s.footerSize = footer;
    return s;
}

const qreal kNaN = std::numeric_limits<qreal>::quiet_NaN();

} // namespace

TEST(FlowLayout, FramesForBothAxesInsetsSpacingsHeadersAndBadSizes) {
    // Fits exactly twice: 375 less insets of 10 on both sides leaves 355, which is 172.5 + 10 +
    // 172.5. The third goes to a line of its own at 10 + (355 - 172.5) / 2 = 101.25.
    const QSizeF room(172.5, 131);
    const std::vector<FlowCase> cases = {
        {"two columns of room cells, the odd last one centred",
         Qt::Vertical,
         {375, 667},
         {section({room, room, room}, {10, 10, 10, 10}, 10, 10)},
         {{{10, 10, 172.5, 131}, {192.5, 10, 172.5, 131}, {101.25, 151, 172.5, 131}}},
         {std::nullopt},
         {std::nullopt},
         {375, 292}},
        {"a line with room to spare spreads its items",
         Qt::Vertical,
         {375, 667},
         {section({{100, 40}, {100, 40}, {100, 40}}, {}, 0, 10)},
         {{{0, 0, 100, 40}, {137.5, 0, 100, 40}, {275, 0, 100, 40}}},
         {std::nullopt},
         {std::nullopt},
         {375, 40}},
        {"items of one line are centred on its depth",
         Qt::Vertical,
         {200, 500},
         {section({{100, 50}, {100, 100}, {60, 20}}, {}, 5, 0)},
         {{{0, 25, 100, 50}, {100, 0, 100, 100}, {70, 105, 60, 20}}},
         {std::nullopt},
         {std::nullopt},
         {200, 125}},
        {"headers and footers span the width around each section",
         Qt::Vertical,
         {300, 500},
         {section({{140, 30}, {140, 30}}, {5, 8, 5, 8}, 4, 10, {0, 40}, {0, 20}),
          section({{290, 10}}, {}, 0, 0, {999, 25})},
         {{{5, 48, 140, 30}, {155, 48, 140, 30}}, {{5, 131, 290, 10}}},
         {QRectF(0, 0, 300, 40), QRectF(0, 106, 300, 25)},
         {QRectF(0, 86, 300, 20), std::nullopt},
         {300, 141}},
        {"sideways: columns fill top to bottom, headers are columns",
         Qt::Horizontal,
         {375, 200},
         {section({{50, 80}, {50, 80}, {50, 80}}, {5, 5, 5, 5}, 10, 4, {30, 999})},
         {{{35, 5, 50, 80}, {35, 115, 50, 80}, {95, 60, 50, 80}}},
         {QRectF(0, 0, 30, 200)},
         {std::nullopt},
         {150, 200}},
        {"bad sizes count as zero and an item wider than the line has its own",
         Qt::Vertical,
         {100, 300},
         {section({{-10, 20}, {kNaN, kNaN}, {400, 30}, {20, 20}}, {0, 0, 0, 0}, -5, std::nan(""))},
         {{{0, 0, 0, 20}, {100, 10, 0, 0}, {0, 20, 400, 30}, {40, 50, 20, 20}}},
         {std::nullopt},
         {std::nullopt},
         {100, 70}},
        {"a view without width puts each item on a line",
         Qt::Vertical,
         {0, 0},
         {section({{10, 10}, {10, 10}}, {}, 2, 2)},
         {{{0, 0, 10, 10}, {0, 12, 10, 10}}},
         {std::nullopt},
         {std::nullopt},
         {0, 22}},
        {"an empty section keeps its insets",
         Qt::Vertical,
         {100, 100},
         {section({}, {0, 3, 0, 4}, 0, 0)},
         {{}},
         {std::nullopt},
         {std::nullopt},
         {100, 7}},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ui::FlowLayoutFrames out = ui::computeFlowLayout(c.dir, c.view, c.sections);
        // Stops the test before the loops index past the end of a result that is too short.
        ASSERT_EQ(out.sections.size(), c.items.size());
        for (size_t s = 0; s < c.items.size(); ++s) {
            ASSERT_EQ(out.sections[s].items.size(), c.items[s].size());
            for (size_t i = 0; i < c.items[s].size(); ++i)
                EXPECT_EQ(out.sections[s].items[i], c.items[s][i]) << "section " << s << " item " << i;
            EXPECT_EQ(out.sections[s].header, c.headers[s]) << "header of section " << s;
            EXPECT_EQ(out.sections[s].footer, c.footers[s]) << "footer of section " << s;
        }
        // An item wider than the view does not widen the content: the case with the 400-point item
        // still expects 100.
        EXPECT_EQ(out.contentSize, c.content);
    }
}

TEST(FlowLayout, StoreFindsTheElementsOfARectangleAndDropsASection) {
    ui::LayoutAttributesStore store;
    // 100 lines of two 40-point items, 10 apart.
    for (int i = 0; i < 200; ++i)
        store.add({ui::ElementKind::Cell, ui::IndexPath::forItem(i, 0),
                   QRectF(i % 2 ? 50 : 0, (i / 2) * 50.0, 40, 40)});
    // The last cells end at 4950 + 40 = 4990, so section 0's footer at 5000 and section 1's one
    // cell at 5020 follow below them.
    store.add({ui::ElementKind::SectionFooter, ui::IndexPath::forItem(0, 0), QRectF(0, 5000, 100, 20)});
    store.add({ui::ElementKind::Cell, ui::IndexPath::forItem(0, 1), QRectF(0, 5020, 100, 20)});

    std::vector<ui::LayoutAttributes> found;
    store.elementsInRect(QRectF(0, 95, 100, 60), &found); // lines 1 (50-90) out, 2, 3 in, 4 (200) out
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.front().indexPath, ui::IndexPath::forItem(4, 0));
    EXPECT_EQ(found.back().indexPath, ui::IndexPath::forItem(7, 0));

    ASSERT_NE(store.item(ui::IndexPath::forItem(0, 1)), nullptr);
    // Section 0 holds items 0 to 199, so 200 is just past its end; both this and a negative index
    // give null.
    EXPECT_EQ(store.item(ui::IndexPath::forItem(200, 0)), nullptr);
    EXPECT_EQ(store.item(ui::IndexPath::forItem(-1, 0)), nullptr);
    EXPECT_EQ(store.supplementary(ui::ElementKind::SectionFooter, 0)->frame, QRectF(0, 5000, 100, 20));

    // Keeps the sections before 1, so section 0 stays whole, its footer included.
    store.truncateToSection(1);
    EXPECT_EQ(store.item(ui::IndexPath::forItem(0, 1)), nullptr);
    found.clear();
    // The rectangle would take in section 1's cell at 5020 had it stayed. The last line of section
    // 0 ends exactly at 4990 and merely touches the edge, which does not count, so the footer
    // alone is left.
    store.elementsInRect(QRectF(0, 4990, 100, 100), &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().kind, ui::ElementKind::SectionFooter);
}
