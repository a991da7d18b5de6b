/*
 * Drives collection views and a table view with a simulated finger and a hand-moved clock, and
 * checks cell reuse, selection, scrolling and odd input. The collection view tests build a Grid,
 * whose Items is both data source and delegate: the view asks it for counts, sizes and cells, and
 * it logs the paths asked for and selected, which the tests then compare. Expected offsets are
 * worked out from the grid's fixed measures, so changing those changes numbers throughout. A test
 * that changes the counts must then reload or insert before the view follows.
 */
#include "Finger.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Switch.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Its type also serves as a mark: a cell that casts to NameCell was made from the registered
// class, one that does not came from the view itself.
class NameCell : public ui::CollectionViewCell {
public:
    NameCell() : label(new ui::Label(contentView())) {}
    ui::Label *label;
    int reuses = 0;
    void prepareForReuse() override {
        ++reuses;
        label->clear();
    }
};

// A grid of named items answering as a screen does, counting what it was asked.
class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    // One entry per section, so its length is the number of sections. Tests also put negative
    // numbers here.
    std::vector<int> counts{0};
    std::map<ui::IndexPath, QSizeF> sizes;
    QString identifier = QStringLiteral("Name");
    bool returnNull = false;
    int cellRequests = 0;
    // Kept in order of arrival, repeats included; a test clears them before the step it wants to
    // measure.
    std::vector<ui::IndexPath> asked, selected;
    std::function<int()> liveCount; // the model's count now, which may differ from the last reload

    int numberOfSectionsInCollectionView(ui::CollectionView *) override { return int(counts.size()); }
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int s) override {
        // Not checked against the length: the section has to be one of those
        // numberOfSectionsInCollectionView() reported.
        return counts[size_t(s)];
    }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &p) override {
        ++cellRequests;
        // Logged before the null return, so a request that gets no cell is on record too.
        asked.push_back(p);
        if (returnNull)
            return nullptr;
        auto *cell = cv->dequeueReusableCellWithReuseIdentifier(identifier, p);
        // For an identifier nobody registered the view hands out a cell of another type, which has
        // no label to fill.
        if (auto *named = dynamic_cast<NameCell *>(cell))
            named->label->setText(QString::number(p.item()));
        return cell;
    }
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *, const ui::IndexPath &p) override {
        selected.push_back(p);
    }
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &p) override {
        auto it = sizes.find(p);
        // No entry means no size of its own, and the layout's item size holds.
        return it == sizes.end() ? std::nullopt : std::optional<QSizeF>(it->second);
    }
};

// The room grid at phone size: two columns of 172.5 x 131, inset and spacing 10.
struct Grid {
    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // views and the finger and outlives them.
    ManualClock clock;
    ui::View root{QRectF(0, 0, 375, 667)};
    ui::FlowLayout *layout = new ui::FlowLayout;
    ui::CollectionView *cv;
    Items items;
    Finger finger{&root, &clock};

    explicit Grid(int count) {
        // Across: 10 + 172.5 + 10 + 172.5 + 10 = 375, so the second column starts at 192.5. Down:
        // 131 + 10 puts a new row every 141 points, the first at 10. The spacing is the layout's
        // own default.
        layout->setItemSize({172.5, 131});
        layout->setSectionInset({10, 10, 10, 10});
        cv = new ui::CollectionView(QRectF(0, 0, 375, 667), layout, &root);
        // Must come before the first reload, which already dequeues cells by this name.
        cv->registerClass<NameCell>(QStringLiteral("Name"));
        items.counts = {count};
        cv->setDataSource(&items);
        cv->setDelegate(&items);
        root.show();
        cv->reloadData();
    }
    // Rows of the grid that a window of the view's height (plus the preload margins) can touch.
    int rowLimit() const { return int(std::ceil((667 + 2 * cv->preloadMargin()) / 141.0)) + 1; }
};

} // namespace

TEST(CollectionView, ScrollingAThousandItemsReusesAFewCells) {
    Grid g(1000);
    // 500 rows of 131, 499 gaps of 10 and two insets of 10 make 70510.
    EXPECT_EQ(g.cv->contentSize(), QSizeF(375, 500 * 141 + 10));
    const int shown = int(g.cv->visibleCells().size());
    // The rows start at 10, 151, 292, 433 and 574; the sixth, at 715, lies below the view's 667.
    EXPECT_EQ(shown, 10) << "five rows of two in 667 points";
    int most = 0;
    // Steps of 12 are far smaller than a row, so no row is jumped over on the way down.
    for (qreal y = 0; y <= g.cv->maximumContentOffset().y(); y += 12) {
        g.cv->setContentOffset({0, y});
        most = std::max(most, g.cv->cellWidgetCount());
        // Exactly the items in (or near) view have cells.
        for (const ui::IndexPath &p : g.cv->indexPathsForVisibleItems()) {
            // The 16 points above and below are the slack allowed for an item that counts as
            // visible.
            const QRectF f = g.cv->layoutAttributesForItemAtIndexPath(p)->frame;
            ASSERT_TRUE(f.intersects(QRectF(0, y - 16, 375, 667 + 32))) << p.item() << " at " << y;
        }
    }
    // Two spare rows on top of the limit, times two columns: the bound depends on the height of
    // the view and not on the 1000 items.
    EXPECT_LE(most, (g.rowLimit() + 2) * 2);
    std::set<int> seen;
    for (const ui::IndexPath &p : g.items.asked)
        seen.insert(p.item());
    // A thousand different numbers with 999 as the largest: no item was passed over, and none
    // beyond the end was asked for.
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(*seen.rbegin(), 999);

    // Reloading again and again neither makes new cells nor keeps old ones in view.
    const int before = g.cv->cellWidgetCount();
    for (int i = 0; i < 100; ++i)
        g.cv->reloadData();
    EXPECT_EQ(g.cv->cellWidgetCount(), before);
    // Counts the widgets that really exist, so cells the view had lost track of without deleting
    // them would show up here.
    EXPECT_EQ(g.cv->findChildren<NameCell *>().size(), before);
}

TEST(CollectionView, AddingAPageAtTheEndKeepsTheCellsOnScreen) {
    Grid g(20);
    // 20 items are 1420 high, so the list stands at 1420 - 667 = 753, where the new page will join
    // on.
    g.cv->setContentOffset({0, g.cv->maximumContentOffset().y()});
    std::map<ui::IndexPath, ui::CollectionViewCell *> before;
    for (ui::CollectionViewCell *cell : g.cv->visibleCells())
        before[*g.cv->indexPathForCell(cell)] = cell;
    const qreal oldHeight = g.cv->contentSize().height();
    // From here on the log holds only what the insertion asks for.
    g.items.asked.clear();

    // The model grows before the view is told, and the paths must make up the whole difference, 20
    // to 39; counts that do not add up end in a reload.
    g.items.counts = {40};
    std::vector<ui::IndexPath> added;
    for (int i = 20; i < 40; ++i)
        added.push_back(ui::IndexPath::forItem(i, 0));
    g.cv->insertItemsAtIndexPaths(added);

    EXPECT_DOUBLE_EQ(g.cv->contentSize().height(), oldHeight + 10 * 141);
    // Compares pointers: the same widget has to stay at its path, not another cell with the same
    // content.
    for (const auto &[path, cell] : before)
        EXPECT_EQ(g.cv->cellForItemAtIndexPath(path), cell) << path.item();
    for (const ui::IndexPath &p : g.items.asked)
        EXPECT_GE(p.item(), 20) << "only new items are asked for";
    g.cv->scrollToItemAtIndexPath(ui::IndexPath::forItem(39, 0), ui::CollectionView::ScrollPositionBottom,
                                  false);
    EXPECT_NE(g.cv->cellForItemAtIndexPath(ui::IndexPath::forItem(39, 0)), nullptr);
    // Item 39 is in row 19, which starts at 2689 and ends at 2820, giving 2153. That is 10 short
    // of the furthest offset, as the section's bottom inset stays out of view.
    EXPECT_DOUBLE_EQ(g.cv->contentOffset().y(), 10 + 19 * 141 + 131 - 667.0) << "its bottom at the view's";
}

TEST(CollectionView, TapsSelectButDragsAndButtonsInsideCellsDoNot) {
    Grid g(30);
    g.finger.tap({100, 100}); // item 0
    EXPECT_EQ(g.items.selected, std::vector<ui::IndexPath>{ui::IndexPath::forItem(0, 0)});
    EXPECT_TRUE(g.cv->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))->isSelected());

    // Item 1 carries a control of its own: a tap on it is the control's, whether it acts on it or
    // lets it pass (disabled), as on the phone; a tap on another view of the cell selects it.
    auto *cell1 = g.cv->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    const auto disabled = [](QWidget *w) {
        w->setEnabled(false);
        return w;
    };
    // What one tap on the control should lead to: the clicks it reports, and whether the cell gets
    // selected.
    const struct {
        const char *what;
        std::function<QWidget *(QWidget *)> make;
        int clicks;
        bool selects;
    } controls[] = {
        {"a button", [](QWidget *p) { return new ui::Button(p); }, 1, false},
        {"a disabled button", [&](QWidget *p) { return disabled(new ui::Button(p)); }, 0, false},
        {"a disabled switch", [&](QWidget *p) { return disabled(new ui::Switch(p)); }, 0, false},
        {"a disabled text field", [&](QWidget *p) { return disabled(new QLineEdit(p)); }, 0, false},
        {"a label", [](QWidget *p) { return new ui::Label(QStringLiteral("x"), p); }, 0, true},
    };
    for (const auto &c : controls) {
        QWidget *control = c.make(cell1->contentView());
        ui::setFrame(control, QRectF(0, 0, 80, 40));
        control->show();
        int clicks = 0;
        // The label and the text field are not QAbstractButtons, so their count stays at 0.
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
        g.items.selected.clear();
        // Item 1 starts at (192.5, 10), which puts the tap 20 points inside the control's 80 x 40.
        g.finger.tap({192.5 + 20, 10 + 20});
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_EQ(g.items.selected.size(), c.selects ? 1u : 0u) << c.what;
        EXPECT_EQ(cell1->isSelected(), c.selects) << c.what;
        EXPECT_FALSE(cell1->isHighlighted()) << c.what;
        // The same cell serves the next control, so both the selection and the control have to go
        // first.
        g.cv->deselectItemAtIndexPath(ui::IndexPath::forItem(1, 0), false);
        delete control;
    }

    g.items.selected.clear();
    g.finger.drag({100, 400}, {0, -100}, 5); // a drag over item 4
    EXPECT_TRUE(g.items.selected.empty());
    EXPECT_GT(g.cv->contentOffset().y(), 0);
    // Gives the scrolling time to come to rest, so that it cannot move the offset set next.
    g.clock.advance(3);

    // Another tap moves the single selection.
    g.cv->setContentOffset({0, 0});
    // Item 2 opens the second row, which reaches from 151 to 282.
    g.finger.tap({100, 250}); // item 2
    EXPECT_EQ(g.cv->indexPathsForSelectedItems(), std::vector<ui::IndexPath>{ui::IndexPath::forItem(2, 0)});
    EXPECT_FALSE(g.cv->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))->isSelected());
}

// The static table's rows follow the same rule: a tap on a control of a row is the control's, also
// on a disabled one (a bound number's field, a send-code button counting down).
TEST(TableView, ARowsControlsKeepTheirTapsFromTheRow) {
    ManualClock clock;
    ui::View root(QRectF(0, 0, 375, 667));
    auto *table = new ui::TableView(&root);
    ui::setFrame(table, QRectF(0, 0, 375, 667));
    auto *row = new ui::TableViewCell;
    auto *field = new QLineEdit(row->contentView());
    field->setEnabled(false);
    ui::setFrame(field, QRectF(90, 5, 150, 34));
    auto *send = new ui::Button(row->contentView());
    send->setEnabled(false);
    ui::setFrame(send, QRectF(250, 5, 100, 34));
    table->numberOfSections = [] { return 1; };
    table->numberOfRowsInSection = [](int) { return 1; };
    // The table has a single row, so the same cell can be handed out at each request.
    table->cellForRowAtIndexPath = [row](const ui::IndexPath &) { return row; };
    std::vector<ui::IndexPath> selected;
    table->didSelectRowAtIndexPath = [&](const ui::IndexPath &p) { selected.push_back(p); };
    table->reloadData();
    root.show();
    Finger finger(&root, &clock);
    // Taken after the reload and show(), once the row has its place in the table.
    const QPointF rowAt = row->mapTo(&root, QPointF(0, 0));

    // The casts give both entries one type, without which the list's type could not be deduced.
    for (const QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(send)}) {
        finger.tap(rowAt + ui::frame(control).center());
        EXPECT_TRUE(selected.empty()) << control->metaObject()->className();
        EXPECT_FALSE(row->isSelected()) << control->metaObject()->className();
    }
    // The field begins at 90, so 40 is bare row: this shows that the row can be selected at all
    // and that the taps before were really held back.
    finger.tap(rowAt + QPointF(40, 22));
    EXPECT_EQ(selected.size(), 1u);
}

TEST(CollectionView, ASidewaysStripInsideAListKeepsItsOwnDragsAndTaps) {
    Grid g(40);
    // The first row of the list holds a sideways strip of 10 items 100 wide.
    auto *stripLayout = new ui::FlowLayout;
    stripLayout->setScrollDirection(Qt::Horizontal);
    stripLayout->setItemSize({100, 100});
    // In a sideways flow this is the gap between columns. Ten items take 1000 + 9 * 5 = 1045
    // points, far more than the 375 in view, while the height of 120 has room for just one.
    stripLayout->setMinimumLineSpacing(5);
    auto *strip = new ui::CollectionView(QRectF(0, 0, 375, 120), stripLayout);
    Items stripItems;
    stripItems.counts = {10};
    strip->registerClass<NameCell>(QStringLiteral("Name"));
    strip->setDataSource(&stripItems);
    strip->setDelegate(&stripItems);
    // Placed in the list's content, not over the list, so it scrolls away with the rows.
    ui::addSubview(g.cv->contentView(), strip);
    ui::setFrame(strip, QRectF(0, 0, 375, 120));
    strip->reloadData();
    // The drags below prove something only if the strip can move sideways and not up or down.
    ASSERT_TRUE(strip->canScrollHorizontally());
    ASSERT_FALSE(strip->canScrollVertically());

    g.finger.drag({300, 60}, {-150, 0}, 5);
    g.clock.advance(3);
    EXPECT_GT(strip->contentOffset().x(), 100);
    EXPECT_EQ(g.cv->contentOffset(), QPointF(0, 0));

    const QPointF stripAt = strip->contentOffset();
    // Starts at the same point as the drag before; only the direction differs, and that alone
    // decides whether the strip or the list moves.
    g.finger.drag({300, 60}, {0, -120}, 5);
    g.clock.advance(3);
    EXPECT_EQ(strip->contentOffset(), stripAt);
    EXPECT_GT(g.cv->contentOffset().y(), 100);

    // Brings the strip back under the finger. Item 0 of the list covers the same point, yet the
    // strip has to get the tap.
    g.cv->setContentOffset({0, 0});
    g.finger.tap({50, 60});
    ASSERT_EQ(stripItems.selected.size(), 1u);
    EXPECT_TRUE(g.items.selected.empty());
}

TEST(CollectionView, BadInputShowsEmptyCellsOrNothingAndNeverCrashes) {
    {
        SCOPED_TRACE("negative counts");
        Grid g(0);
        // The count of -5 is read as 0 and does not disturb the section after it. Section 7 does
        // not exist and reads as 0 as well.
        g.items.counts = {-5, 3};
        g.cv->reloadData();
        EXPECT_EQ(g.cv->numberOfItemsInSection(0), 0);
        EXPECT_EQ(g.cv->numberOfItemsInSection(1), 3);
        EXPECT_EQ(g.cv->numberOfItemsInSection(7), 0);
    }
    {
        SCOPED_TRACE("unknown identifier");
        Grid g(0);
        g.items.identifier = QStringLiteral("Nobody");
        g.items.counts = {200};
        g.cv->reloadData();
        ASSERT_FALSE(g.cv->visibleCells().empty());
        // The view fills the place with a cell of its own, so the cast gives null.
        EXPECT_EQ(dynamic_cast<NameCell *>(g.cv->visibleCells().front()), nullptr);
        for (qreal y = 0; y < 5000; y += 50)
            g.cv->setContentOffset({0, y});
        EXPECT_LE(g.cv->cellWidgetCount(), (g.rowLimit() + 2) * 2) << "empty cells are reused too";
    }
    {
        SCOPED_TRACE("no cell from the data source");
        Grid g(0);
        g.items.returnNull = true;
        g.items.counts = {4};
        g.cv->reloadData();
        // Four items stay four cells, though the data source gave none.
        EXPECT_EQ(g.cv->visibleCells().size(), 4u);
    }
    {
        SCOPED_TRACE("zero, negative and not-a-number sizes");
        Grid g(0);
        // Items 0 to 2 get sizes that cover no area. Item 3 has no entry, keeps the layout's size
        // and is the only one to be visible.
        g.items.sizes = {{ui::IndexPath::forItem(0, 0), {0, 0}},
                         {ui::IndexPath::forItem(1, 0), {-20, 50}},
                         {ui::IndexPath::forItem(2, 0), {std::nan(""), 10}}};
        g.items.counts = {4};
        g.cv->reloadData();
        EXPECT_EQ(g.cv->indexPathsForVisibleItems(),
                  std::vector<ui::IndexPath>{ui::IndexPath::forItem(3, 0)});
    }
    {
        SCOPED_TRACE("places out of range");
        Grid g(10);
        const QPointF at = g.cv->contentOffset();
        // One past the last item, then a section that does not exist, then a negative item:
        // neither the offset nor the selection may change.
        g.cv->scrollToItemAtIndexPath(ui::IndexPath::forItem(10, 0), ui::CollectionView::ScrollPositionTop,
                                      true);
        g.cv->scrollToItemAtIndexPath(ui::IndexPath::forItem(0, 3), ui::CollectionView::ScrollPositionTop,
                                      true);
        g.cv->selectItemAtIndexPath(ui::IndexPath::forItem(-1, 0), false,
                                    ui::CollectionView::ScrollPositionNone);
        EXPECT_EQ(g.cv->contentOffset(), at);
        EXPECT_TRUE(g.cv->indexPathsForSelectedItems().empty());
        EXPECT_EQ(g.cv->cellForItemAtIndexPath(ui::IndexPath::forItem(99, 0)), nullptr);
    }
    {
        SCOPED_TRACE("the model shrinks while the list scrolls");
        Grid g(100);
        g.items.counts = {5}; // no reloadData yet: the list still believes in 100
        g.items.asked.clear();
        for (qreal y = 0; y < 3000; y += 100)
            g.cv->setContentOffset({0, y});
        // The view goes by the counts of its last reload, so it may ask beyond the model's 5 but
        // not beyond its own 100. Items answers for whatever number it is given.
        for (const ui::IndexPath &p : g.items.asked)
            EXPECT_LT(p.item(), 100);
        g.cv->reloadData();
        EXPECT_EQ(g.cv->numberOfItemsInSection(0), 5);
        // Five items make three rows, 10 + 3 * 141 = 433 high, which is less than the view, so 0
        // is the place to rest.
        EXPECT_DOUBLE_EQ(g.cv->contentOffset().y(), 0) << "a shorter list is not left scrolled past its end";
        EXPECT_EQ(g.cv->visibleCells().size(), 5u);

        // An insertion whose counts do not add up reloads.
        g.items.counts = {9};
        // One path cannot explain the step from 5 to 9, and the view takes the model's 9. Their
        // fifth row starts at 574, so they are all in view.
        g.cv->insertItemsAtIndexPaths({ui::IndexPath::forItem(5, 0)});
        EXPECT_EQ(g.cv->numberOfItemsInSection(0), 9);
        EXPECT_EQ(g.cv->visibleCells().size(), 9u);
    }
}

TEST(CollectionView, ScrollToItemPlacesItWithinTheInsets) {
    Grid g(100);
    // Left, top, right, bottom: 64 at the top and 49 at the bottom leave 667 - 64 - 49 = 554
    // points between.
    g.cv->setContentInset({0, 64, 0, 49});
    struct Case {
        unsigned position;
        qreal offset;
    };
    // Item 20 is in row 10: y = 10 + 10 * 141 = 1420, 131 high.
    const Case cases[] = {
        {ui::CollectionView::ScrollPositionTop, 1420 - 64},
        {ui::CollectionView::ScrollPositionBottom, 1420 + 131 - 667 + 49},
        {ui::CollectionView::ScrollPositionCenteredVertically, 1420 + 65.5 - 64 - (667 - 64 - 49) / 2.0},
    };
    // The expected offsets are 1356, 933 and 1144.5. For the last, the item's middle at 1485.5 has
    // to lie 64 + 277 = 341 below the view's top edge.
    for (const Case &c : cases) {
        g.cv->scrollToItemAtIndexPath(ui::IndexPath::forItem(20, 0), c.position, false);
        EXPECT_DOUBLE_EQ(g.cv->contentOffset().y(), c.offset) << c.position;
    }
    g.cv->scrollToItemAtIndexPath(ui::IndexPath::forItem(0, 0), ui::CollectionView::ScrollPositionTop, true);
    // An animated scroll needs the clock to move before it arrives. The offset is then -54:
    // negative, but within the 64 that the top inset allows.
    g.clock.advance(1);
    EXPECT_DOUBLE_EQ(g.cv->contentOffset().y(), 10 - 64) << "the first item at the top, below the inset";
}
