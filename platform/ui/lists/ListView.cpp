/*
 * Turns a collection view into a one-column list: an adapter, installed as the base class's data
 * source and delegate, passes its questions on to the list's own. The layout asks heightForRow()
 * for each row, which fills a cache that holds for one width. Reloads, a new row height and a
 * changed width empty that cache, while rows deleted from a section's start shift it. Once a
 * layout is prepared, didPrepareLayout() puts the header and footer views around the sections.
 */
#include "platform/ui/lists/ListView.h"

#include "platform/foundation/PlatformLogging.h"
#include "platform/ui/lists/ListViewLayout.h"

#include <QtDebug>

#include <cmath>

namespace ui {

// Answers the collection view's questions from the list's data source and delegate.
class ListView::Adapter : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit Adapter(ListView *list) : l(list) {}

    int numberOfSectionsInCollectionView(CollectionView *) override {
        return l->m_listDataSource ? l->m_listDataSource->numberOfSectionsInListView(l) : 0;
    }
    int collectionViewNumberOfItemsInSection(CollectionView *, int section) override {
        return l->m_listDataSource ? l->m_listDataSource->listViewNumberOfRowsInSection(l, section) : 0;
    }
    CollectionViewCell *collectionViewCellForItemAtIndexPath(CollectionView *,
                                                             const IndexPath &path) override {
        return l->m_listDataSource ? l->m_listDataSource->listViewCellForRowAtIndexPath(l, path) : nullptr;
    }
    CollectionReusableView *collectionViewViewForSupplementaryElementOfKind(CollectionView *,
                                                                            ElementKind kind,
                                                                            const IndexPath &path) override {
        if (!d())
            return nullptr;
        // Every kind other than SectionHeader is answered as a footer.
        return kind == ElementKind::SectionHeader ? d()->listViewViewForHeaderInSection(l, path.section)
                                                  : d()->listViewViewForFooterInSection(l, path.section);
    }
    bool collectionViewShouldSelectItemAtIndexPath(CollectionView *, const IndexPath &path) override {
        // With no delegate every row may be selected.
        return !d() || d()->listViewShouldSelectRowAtIndexPath(l, path);
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView *, const IndexPath &path) override {
        if (d())
            d()->listViewDidSelectRowAtIndexPath(l, path);
    }
    void collectionViewWillDisplayCell(CollectionView *, CollectionViewCell *cell,
                                       const IndexPath &path) override {
        if (d())
            d()->listViewWillDisplayCell(l, cell, path);
    }
    void scrollViewDidScroll(ScrollView *sv) override {
        if (d())
            d()->scrollViewDidScroll(sv);
    }
    void scrollViewWillBeginDragging(ScrollView *sv) override {
        if (d())
            d()->scrollViewWillBeginDragging(sv);
    }
    void scrollViewWillEndDragging(ScrollView *sv, QPointF v, QPointF *target) override {
        if (d())
            d()->scrollViewWillEndDragging(sv, v, target);
    }
    void scrollViewDidEndDragging(ScrollView *sv, bool decelerate) override {
        if (d())
            d()->scrollViewDidEndDragging(sv, decelerate);
    }
    void scrollViewDidEndDecelerating(ScrollView *sv) override {
        if (d())
            d()->scrollViewDidEndDecelerating(sv);
    }
    void scrollViewDidEndScrollingAnimation(ScrollView *sv) override {
        if (d())
            d()->scrollViewDidEndScrollingAnimation(sv);
    }

private:
    // Looked up on each call, so a delegate set or cleared on the list takes effect without
    // registering the adapter again.
    ListViewDelegate *d() const { return l->m_listDelegate; }
    ListView *l;
};

ListView::ListView(const QRectF &frame, QWidget *parent)
    : CollectionView(frame, new ListViewLayout, parent), m_adapter(std::make_unique<Adapter>(this)) {
    // The calls are qualified because ListView's own setters of these names hide the base class's
    // and take the list interfaces instead.
    CollectionView::setDataSource(m_adapter.get());
    CollectionView::setDelegate(m_adapter.get());
}

// Members are destroyed before the base class destructor runs, so pointers left set would then
// refer to an adapter that is gone.
ListView::~ListView() {
    // The collection view asks nothing more of the adapter once the list is going.
    CollectionView::setDataSource(nullptr);
    CollectionView::setDelegate(nullptr);
}

void ListView::setRowHeight(qreal h) {
    if (!std::isfinite(h) || h < 0) {
        qCWarning(lcPlatform, "ListView: row height %g is not a height; keeping %g", h, m_rowHeight);
        return;
    }
    m_rowHeight = h;
    // Measured heights can depend on the row height too: it is the fallback, and the height a
    // cell's frame has while it is measured.
    dropHeights();
    collectionViewLayout()->invalidateLayout();
}

void ListView::setHeaderView(QWidget *view) {
    if (view == m_headerView)
        return;
    // Deletion waits for the event loop, so a view can be replaced from within one of its own
    // handlers.
    if (m_headerView)
        m_headerView->deleteLater();
    m_headerView = view;
    if (view)
        ui::addSubview(contentView(), view);
    collectionViewLayout()->invalidateLayout();
}

void ListView::setFooterView(QWidget *view) {
    if (view == m_footerView)
        return;
    if (m_footerView)
        m_footerView->deleteLater();
    m_footerView = view;
    if (view)
        ui::addSubview(contentView(), view);
    collectionViewLayout()->invalidateLayout();
}

qreal ListView::headerHeight() const {
    // The pointer turns null if the view is destroyed elsewhere, and the header then takes no
    // space.
    return m_headerView ? std::max<qreal>(0, ui::frame(m_headerView).height()) : 0;
}

qreal ListView::footerHeight() const {
    return m_footerView ? std::max<qreal>(0, ui::frame(m_footerView).height()) : 0;
}

void ListView::didPrepareLayout() {
    const qreal width = bounds().width();
    if (m_headerView)
        ui::setFrame(m_headerView, QRectF(0, 0, width, headerHeight()));
    if (m_footerView) {
        // The cast relies on the list keeping the ListViewLayout its constructor installed.
        // sectionsEnd() is current only once that layout has been prepared.
        auto *layout = static_cast<ListViewLayout *>(collectionViewLayout());
        ui::setFrame(m_footerView, QRectF(0, layout->sectionsEnd(), width, footerHeight()));
    }
}

void ListView::willReloadData() {
    dropHeights();
}

void ListView::willDeleteLeadingItems(int section, int count) {
    if (section < 0 || section >= int(m_heights.size()))
        return;
    std::vector<qreal> &rows = m_heights[size_t(section)];
    // Erasing from the front moves the kept heights along with their rows: after 20 deletions the
    // old row 20 is row 0. Only rows already asked for have entries, hence the limit: with 12
    // entries, 12 go.
    rows.erase(rows.begin(), rows.begin() + std::min<ptrdiff_t>(count, ptrdiff_t(rows.size())));
}

void ListView::dropHeights() {
    m_heights.clear();
}

qreal ListView::heightForRowAtIndexPath(const IndexPath &path) {
    return heightForRow(path, std::max<qreal>(0, bounds().width()));
}

qreal ListView::heightForRow(const IndexPath &path, qreal width) {
    if (path.section < 0 || path.row < 0)
        return 0;
    // Callers pass a width of at least 0, so the initial -1 differs from any first width.
    if (width != m_heightsWidth) {
        dropHeights();
        m_heightsWidth = width;
    }
    if (int(m_heights.size()) <= path.section)
        m_heights.resize(size_t(path.section) + 1);
    std::vector<qreal> &rows = m_heights[size_t(path.section)];
    // Asking for row 5 of an empty section makes six entries; rows 0 to 4 stay at -1 until they
    // are asked for.
    if (int(rows.size()) <= path.row)
        rows.resize(size_t(path.row) + 1, -1);
    qreal &cached = rows[size_t(path.row)];
    if (cached >= 0)
        return cached;

    // The delegate's height wins, then the filled cell's own measurement; the list's row height
    // remains if there is neither.
    qreal h = m_rowHeight;
    if (std::optional<qreal> fixed =
            m_listDelegate ? m_listDelegate->listViewHeightForRowAtIndexPath(this, path) : std::nullopt) {
        h = *fixed;
    } else if (m_listDataSource) {
        if (CollectionViewCell *cell = m_listDataSource->listViewCellForRowAtIndexPath(this, path)) {
            // The cell gets the list's width before it measures, so its content wraps as it will
            // on screen. It serves for measuring only and is given back afterwards.
            ui::setFrame(cell, QRectF(0, 0, width, m_rowHeight));
            h = cell->sizeThatFits(QSizeF(width, 0)).height();
            giveBackUnusedCell(cell);
        }
        // Counts heights sought from the data source, even when no cell came back; heights from
        // the delegate are not counted.
        ++m_measured;
    }
    if (!std::isfinite(h) || h < 0) {
        qCWarning(lcPlatform) << "ListView: row" << path << "measured" << h << "; using 0";
        // A negative value must not reach the cache, where it means not measured and would cause a
        // new measurement at every request.
        h = 0;
    }
    cached = h;
    return h;
}

void ListView::scrollToBottom(bool animated) {
    // Laying out first lets the maximum offset take in rows that were just inserted.
    layoutVisibleItems();
    setContentOffset({contentOffset().x(), maximumContentOffset().y()}, animated);
}

QRectF ListView::rectForRowAtIndexPath(const IndexPath &path) {
    const std::optional<LayoutAttributes> a = layoutAttributesForItemAtIndexPath(path);
    // A row without a place in the layout gives a null rectangle.
    return a ? a->frame : QRectF();
}

} // namespace ui
