/*
 * Shows the items of a data source in a scrolling area, with widgets only for those in or near the
 * visible part. The counts come from the data source, the layout is prepared from them, and
 * layoutVisibleItems() then asks the layout for the frames in view, returns widgets that left to
 * pools by reuse identifier, and reuses or makes the others. Scrolling, resizing, reloads and
 * edits all lead to that pass. Cells, selection and highlight are tracked by index path, so an
 * edit has to rename those paths or drop them in a reload.
 */
#include "platform/ui/lists/CollectionView.h"

#include "platform/foundation/PlatformLogging.h"
#include "platform/ui/lists/FlowLayout.h"

#include <QtDebug>

#include <algorithm>

namespace ui {

namespace {

// The size a cell or header being made will have, so that its constructor lays out (and sets the
// autoresizing of its subviews) against its real size, as a view made with its frame does.
QSizeF &sizeForNewViews() {
    static QSizeF size(0, 0);
    return size;
}

// Sets the size for views made during its lifetime and then puts the earlier one back, so that a
// factory which itself causes another view to be dequeued does not lose its own size.
struct NewViewSize {
    QSizeF previous;
    explicit NewViewSize(const QSizeF &size) : previous(sizeForNewViews()) { sizeForNewViews() = size; }
    ~NewViewSize() { sizeForNewViews() = previous; }
    NewViewSize(const NewViewSize &) = delete;
    NewViewSize &operator=(const NewViewSize &) = delete;
};

} // namespace

CollectionReusableView::CollectionReusableView(QWidget *parent)
    : View(QRectF(QPointF(), sizeForNewViews()), parent), m_placedFrame(frame()) {
    // Follows frames set from elsewhere too, so that isPlacedAt() turns false for a cell moved
    // away from its layout frame.
    connect(this, &View::frameChanged, this,
            [this](const QRectF &, const QRectF &now) { m_placedFrame = now; });
}

bool CollectionReusableView::isPlacedAt(const QRectF &f) const {
    // Both the exact frame and the widget's whole-pixel geometry have to match; a geometry changed
    // in some other way does not count as placed.
    return m_placedFrame == f && geometry() == ui::pixelRect(f);
}

CollectionViewCell::CollectionViewCell(QWidget *parent)
    : CollectionReusableView(parent), m_contentView(new View(this)) {
    // bounds() already has the expected size here, taken from sizeForNewViews(), so the content
    // view starts out filling the cell and the mask lets it follow later resizes.
    ui::setFrame(m_contentView, bounds());
    ui::setAutoresizingMask(m_contentView, FlexibleSize);
}

CollectionView::CollectionView(const QRectF &frame, CollectionViewLayout *layout, QWidget *parent)
    : ScrollView(frame, parent) {
    // A null layout is replaced by a FlowLayout, so m_layout is set from here on; the setter
    // ignores a null passed later.
    setCollectionViewLayout(layout ? layout : new FlowLayout);
}

CollectionView::~CollectionView() {
    // Cuts the layout's way back to this view, so that it cannot reach a list that is being
    // destroyed.
    if (m_layout)
        m_layout->m_collectionView = nullptr;
}

// Takes over the layout and lets go of the one held before. Passing null or the current layout
// changes nothing. Cells on screen are not recycled here: the next pass moves those still in view
// to the frames of the new layout.
void CollectionView::setCollectionViewLayout(CollectionViewLayout *layout) {
    if (!layout || layout == m_layout.get())
        return;
    if (m_layout)
        m_layout->m_collectionView = nullptr;
    m_layout.reset(layout);
    m_layout->m_collectionView = this;
    layoutInvalidated();
}

void CollectionView::setDelegate(CollectionViewDelegate *d) {
    m_delegate = d;
    ScrollView::setDelegate(d);
}

void CollectionView::registerCell(const QString &identifier, std::function<CollectionViewCell *()> make) {
    m_cellFactories.insert(identifier, std::move(make));
}

void CollectionView::registerSupplementaryView(ElementKind kind, const QString &identifier,
                                               std::function<CollectionReusableView *()> make) {
    // The kind is part of the key, so a header and a footer can share an identifier without
    // sharing a factory or a pool: kind 1 with "title" gives "1/title". The dequeue method has to
    // build the key in the same way.
    m_supplementaryFactories.insert(QString::number(int(kind)) + QLatin1Char('/') + identifier,
                                    std::move(make));
}

// Hands out a cell from the identifier's pool, or else a new one, hidden and under the content
// view. The cell is not marked as in use yet; makeCell() does that once the data source has
// returned it. Until then it is in neither the pool nor the visible map, and giveBackUnusedCell()
// is the way to return it if it is not needed.
CollectionViewCell *CollectionView::dequeueReusableCellWithReuseIdentifier(const QString &identifier,
                                                                           const IndexPath &path) {
    QString id = identifier;
    auto factory = m_cellFactories.constFind(id);
    if (factory == m_cellFactories.constEnd() || !*factory) {
        if (!id.isEmpty() && !m_warnedIdentifiers.contains(id)) {
            m_warnedIdentifiers.insert(id);
            qCWarning(lcPlatform) << "CollectionView: no cell registered under" << id
                                  << "; showing empty cells";
        }
        id.clear(); // the pool of empty cells
    }
    auto pool = m_cellPool.find(id);
    if (pool != m_cellPool.end() && !pool->empty()) {
        CollectionViewCell *cell = pool->back();
        pool->pop_back();
        // The path is set first, so prepareForReuse() runs with that of the new item.
        cell->m_indexPath = path;
        cell->prepareForReuse();
        return cell;
    }
    // Has to live through the factory call and the fallback below, since the constructors read
    // their size from it.
    NewViewSize size(expectedSize(ElementKind::Cell, path));
    // A registered factory may still give null; the plain cell made instead is kept under the
    // requested identifier and goes to that pool later.
    CollectionViewCell *cell = id.isEmpty() ? nullptr : (*factory)();
    if (!cell)
        cell = new CollectionViewCell;
    // Counts each cell widget once: here, or where a cell made elsewhere first gets the content
    // view as its parent.
    ++m_cellWidgets;
    cell->m_reuseIdentifier = id;
    cell->m_indexPath = path;
    // Stays hidden until layoutVisibleItems() has given it a frame and its selected state.
    cell->hide();
    cell->setParent(contentView());
    return cell;
}

// Works like the cell version, except that the key carries the kind and a missing factory is
// logged for each view made, not once per identifier. The empty view is pooled under the requested
// key, so a later dequeue reuses it without a warning.
CollectionReusableView *CollectionView::dequeueReusableSupplementaryViewOfKind(ElementKind kind,
                                                                               const QString &identifier,
                                                                               const IndexPath &path) {
    const QString key = QString::number(int(kind)) + QLatin1Char('/') + identifier;
    auto pool = m_supplementaryPool.find(key);
    if (pool != m_supplementaryPool.end() && !pool->empty()) {
        CollectionReusableView *view = pool->back();
        pool->pop_back();
        view->m_indexPath = path;
        view->prepareForReuse();
        return view;
    }
    CollectionReusableView *view = nullptr;
    NewViewSize size(expectedSize(kind, path));
    auto factory = m_supplementaryFactories.constFind(key);
    if (factory != m_supplementaryFactories.constEnd() && *factory)
        view = (*factory)();
    if (!view) {
        qCWarning(lcPlatform) << "CollectionView: no header or footer view registered under" << identifier
                              << "; showing an empty view";
        view = new CollectionReusableView;
    }
    view->m_reuseIdentifier = key;
    view->m_indexPath = path;
    view->hide();
    view->setParent(contentView());
    return view;
}

// Asks the layout for the frame a view is about to get, so that it can be built at that size. It
// does not prepare the layout, so the answer is only as fresh as the last preparation. Without
// attributes the size is the full width, never below 0, by 44.
QSizeF CollectionView::expectedSize(ElementKind kind, const IndexPath &path) const {
    const QSizeF fallback(std::max<qreal>(0, bounds().width()), 44);
    if (!m_layout)
        return fallback;
    const std::optional<LayoutAttributes> a =
        kind == ElementKind::Cell ? m_layout->layoutAttributesForItemAtIndexPath(path)
                                  : m_layout->layoutAttributesForSupplementaryElement(kind, path.section);
    return a ? a->frame.size() : fallback;
}

int CollectionView::numberOfItemsInSection(int section) const {
    return section >= 0 && section < int(m_counts.size()) ? m_counts[size_t(section)] : 0;
}

// Checks against the counts last read, not the data source. Paths from the layout or from callers
// pass through here, so one that is out of range is turned away before a cell is asked for.
bool CollectionView::isKnownItem(const IndexPath &path) const {
    return path.section >= 0 && path.section < int(m_counts.size()) && path.row >= 0 &&
           path.row < m_counts[size_t(path.section)];
}

void CollectionView::readCounts() {
    m_counts.clear();
    // Set before the data source is asked, so that a query it makes on the list meanwhile does not
    // start a second read through prepareIfNeeded(). It is set without a data source as well: the
    // list then simply has no sections.
    m_countsRead = true;
    if (!m_dataSource)
        return;
    int sections = m_dataSource->numberOfSectionsInCollectionView(this);
    // A negative count has to become 0 before the cast below, as size_t(-1) would make reserve()
    // ask for an impossible amount.
    if (sections < 0) {
        qCWarning(lcPlatform, "CollectionView: %d sections; showing none", sections);
        sections = 0;
    }
    m_counts.reserve(size_t(sections));
    for (int s = 0; s < sections; ++s) {
        int n = m_dataSource->collectionViewNumberOfItemsInSection(this, s);
        if (n < 0) {
            qCWarning(lcPlatform, "CollectionView: %d items in section %d; showing none", n, s);
            n = 0;
        }
        m_counts.push_back(n);
    }
}

// Only marks the layout as stale. The work waits for the next pass or query, so several
// invalidations in a row cost one preparation.
void CollectionView::layoutInvalidated() {
    m_needsPrepare = true;
    setNeedsLayout();
}

void CollectionView::prepareIfNeeded() {
    if (!m_countsRead)
        readCounts();
    if (!m_needsPrepare || !m_layout)
        return;
    // Cleared before the work, so that a call coming back here from the steps below does not
    // prepare again, while an invalidation made during them stays noted for the next time.
    m_needsPrepare = false;
    m_preparedSize = bounds().size();
    m_layout->prepareLayout();
    setContentSize(m_layout->collectionViewContentSize());
    didPrepareLayout();
}

// Starts again from the data source: new counts, no selection or highlight, all widgets back in
// their pools and the layout prepared in full. willReloadData() runs first, while the old counts
// and cells are still in place.
void CollectionView::reloadData() {
    willReloadData();
    readCounts();
    // Goes over a copy, so that code run by setSelected() may change m_selected. It has to come
    // before recycleAll(), which empties the map these cells are found in; recycling clears the
    // highlight but not the selection.
    for (const IndexPath &p : std::vector<IndexPath>(m_selected.begin(), m_selected.end()))
        if (auto *cell = cellForItemAtIndexPath(p))
            cell->setSelected(false);
    m_selected.clear();
    m_highlighted.reset();
    recycleAll();
    m_needsPrepare = true;
    prepareIfNeeded();
    // A list that became shorter does not stay scrolled past its new end.
    if (!isDragging() && !isDecelerating() && contentOffset().y() > maximumContentOffset().y())
        setContentOffset({contentOffset().x(), maximumContentOffset().y()});
    if (!isDragging() && !isDecelerating() && contentOffset().x() > maximumContentOffset().x())
        setContentOffset({maximumContentOffset().x(), contentOffset().y()});
    layoutVisibleItems();
}

// The data source must already contain the new items when this is called. Items added at the end
// of one section leave the old paths valid, so the layout is only extended and the cells and
// selection stay. Other insertions go through reloadData(), which drops the selection.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath> &paths) {
    if (paths.empty())
        return;
    if (!m_countsRead) {
        reloadData();
        return;
    }
    const std::vector<int> before = m_counts;
    readCounts();
    // The fast way: every new item is at the end of one section, and the counts agree.
    const int section = paths.front().section;
    bool append = section >= 0 && section < int(before.size()) && m_counts.size() == before.size();
    if (append) {
        for (size_t s = 0; s < before.size(); ++s)
            if (int(s) != section && before[s] != m_counts[s])
                append = false;
    }
    if (append) {
        std::vector<int> rows;
        for (const IndexPath &p : paths) {
            if (p.section != section)
                append = false;
            rows.push_back(p.row);
        }
        std::sort(rows.begin(), rows.end());
        const int old = before[size_t(section)];
        // With 5 items before and paths for rows 6 and 5, the sorted rows 5 and 6 equal 5 + 0 and
        // 5 + 1, and the new count has to be 7. A gap or a duplicate breaks the run and leads to a
        // reload.
        for (size_t i = 0; append && i < rows.size(); ++i)
            append = rows[i] == old + int(i);
        append = append && m_counts[size_t(section)] == old + int(rows.size());
        if (append) {
            // A stale layout needs a full preparation, which takes in the new items as well;
            // extending it is only possible when it was up to date before them.
            if (m_needsPrepare) {
                prepareIfNeeded();
            } else {
                m_layout->prepareForAppendedItems(section, old);
                setContentSize(m_layout->collectionViewContentSize());
                didPrepareLayout();
            }
            layoutVisibleItems();
            return;
        }
    }
    // The sum only decides whether to warn, as the reload follows either way. A section going from
    // 3 to 5 items with two paths given adds 2 and logs nothing.
    int added = 0;
    for (size_t s = 0; s < m_counts.size(); ++s)
        added += m_counts[s] - (s < before.size() ? before[s] : 0);
    if (added != int(paths.size()))
        qCWarning(lcPlatform, "CollectionView: %zu items inserted but the counts grew by %d; reloading",
                  paths.size(), added);
    reloadData();
}

// The data source must have dropped the items already. When they are the first ones of a section,
// the rows after them all move by the same number, so cells and selection can be renamed instead
// of rebuilt; other deletions reload.
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath> &paths) {
    if (paths.empty())
        return;
    // Unlike an insertion, this needs an up-to-date layout too, because deleteLeadingItems() first
    // asks it where the first remaining item is.
    if (!m_countsRead || m_needsPrepare) {
        reloadData();
        return;
    }
    const std::vector<int> before = m_counts;
    readCounts();
    // The fast way: the items are the first ones of one section, and the counts agree.
    const int section = paths.front().section;
    bool leading = section >= 0 && section < int(before.size()) && m_counts.size() == before.size();
    for (size_t s = 0; leading && s < before.size(); ++s)
        leading = int(s) == section || before[s] == m_counts[s];
    std::vector<int> rows;
    for (const IndexPath &p : paths) {
        leading = leading && p.section == section;
        rows.push_back(p.row);
    }
    std::sort(rows.begin(), rows.end());
    // Rows 1, 0, 2 sort to 0, 1, 2 and match. Rows 1 and 2 alone fail at the first comparison,
    // since row 0 stays.
    for (size_t i = 0; leading && i < rows.size(); ++i)
        leading = rows[i] == int(i);
    if (leading && m_counts[size_t(section)] == before[size_t(section)] - int(rows.size())) {
        deleteLeadingItems(section, int(rows.size()));
        return;
    }
    int removed = 0;
    for (size_t s = 0; s < before.size(); ++s)
        removed += before[s] - (s < m_counts.size() ? m_counts[s] : 0);
    if (removed != int(paths.size()))
        qCWarning(lcPlatform, "CollectionView: %zu items deleted but the counts fell by %d; reloading",
                  paths.size(), removed);
    reloadData();
}

// Removes rows 0 to count - 1 of a section without a reload; m_counts already holds the new
// numbers. The order matters: the old place of the first remaining item is read, everything
// tracked by path is renamed, the removed cells are pooled, and only then is the layout prepared
// again and the offset moved by the difference.
void CollectionView::deleteLeadingItems(int section, int count) {
    // Where the first item that stays is now, to keep it there on screen.
    std::optional<QPointF> keptAt;
    // The layout still describes the old items, so the first one to stay is row count here; after
    // the new preparation the same item is row 0. Without attributes for it the offset is not
    // shifted.
    if (std::optional<LayoutAttributes> a =
            m_layout->layoutAttributesForItemAtIndexPath(IndexPath::forRow(count, section)))
        keptAt = a->frame.topLeft();
    // With 3 rows deleted, row 5 becomes row 2, and paths in other sections stay the same. Only
    // for paths that gone() rejects: row 1 would become -2.
    const auto moved = [section, count](const IndexPath &p) {
        return p.section == section ? IndexPath::forRow(p.row - count, section) : p;
    };
    const auto gone = [section, count](const IndexPath &p) { return p.section == section && p.row < count; };

    std::map<IndexPath, CollectionViewCell *> cells;
    std::vector<std::pair<IndexPath, CollectionViewCell *>> ended;
    for (auto &[path, cell] : m_visibleCells) {
        if (gone(path)) {
            ended.push_back({path, cell});
        } else {
            // The cell's own path has to change along with its key, because indexPathForCell()
            // looks the cell up by it.
            cell->m_indexPath = moved(path);
            cells.emplace(cell->m_indexPath, cell);
        }
    }
    m_visibleCells = std::move(cells);
    std::set<IndexPath> selected;
    for (const IndexPath &p : m_selected)
        if (!gone(p))
            selected.insert(moved(p));
    m_selected = std::move(selected);
    if (m_highlighted) {
        if (gone(*m_highlighted))
            m_highlighted.reset();
        else
            m_highlighted = moved(*m_highlighted);
    }
    // By now the visible map, the selection and the highlight use the new rows, so a delegate that
    // asks for them gets matching answers. The path it is given is the one the cell had before the
    // deletion.
    for (auto &[path, cell] : ended) {
        if (cell->isSelected())
            cell->setSelected(false);
        recycleCell(cell);
        if (m_delegate)
            m_delegate->collectionViewDidEndDisplayingCell(this, cell, path);
    }

    willDeleteLeadingItems(section, count);
    m_preparedSize = bounds().size();
    // Prepared directly, as prepareIfNeeded() would do nothing: m_needsPrepare was false when the
    // deletion began.
    m_layout->prepareLayout();
    setContentSize(m_layout->collectionViewContentSize());
    didPrepareLayout();
    if (keptAt) {
        // If the first remaining item was at y = 300 and is now at 0, the shift is -300. With an
        // offset of 450 it was 150 above the top edge, and it still is at 150.
        if (std::optional<LayoutAttributes> a =
                m_layout->layoutAttributesForItemAtIndexPath(IndexPath::forRow(0, section)))
            shiftContentOffset(a->frame.topLeft() - *keptAt);
    }
    // What was in view was taken away: show the new start rather than empty space above it.
    const QPointF lo = minimumContentOffset();
    if (!isDragging() && !isDecelerating() && (contentOffset().y() < lo.y() || contentOffset().x() < lo.x()))
        setContentOffset({std::max(lo.x(), contentOffset().x()), std::max(lo.y(), contentOffset().y())});
    layoutVisibleItems();
}

// Prepares first, so the frame fits the current counts and size. A simple query can therefore
// cause the first read of the data source and a whole preparation.
std::optional<LayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath &path) {
    prepareIfNeeded();
    if (!m_layout || !isKnownItem(path))
        return std::nullopt;
    return m_layout->layoutAttributesForItemAtIndexPath(path);
}

// Puts the cell in the pool of its identifier, still a child of the content view. Callers take it
// out of m_visibleCells themselves beforehand. The selected state may remain; layoutVisibleItems()
// corrects it when the cell is shown again.
void CollectionView::recycleCell(CollectionViewCell *cell) {
    cell->hide();
    cell->m_inUse = false;
    if (cell->isHighlighted())
        cell->setHighlighted(false);
    m_cellPool[cell->m_reuseIdentifier].push_back(cell);
}

// Takes back a cell that was obtained but not shown. One in use is left alone, since pooling it
// would hand the same widget to two items. Call it once per cell: a pooled cell is not marked as
// in use either.
void CollectionView::giveBackUnusedCell(CollectionViewCell *cell) {
    if (!cell || cell->m_inUse)
        return;
    if (cell->parentWidget() != contentView()) {
        ++m_cellWidgets;
        cell->hide();
        cell->setParent(contentView());
    }
    recycleCell(cell);
}

void CollectionView::recycleSupplementary(CollectionReusableView *view) {
    view->hide();
    view->m_inUse = false;
    m_supplementaryPool[view->m_reuseIdentifier].push_back(view);
}

void CollectionView::recycleAll() {
    // The map is emptied before the delegate hears of the cells, so a lookup made from its
    // callback finds none instead of one already in a pool.
    auto cells = std::move(m_visibleCells);
    m_visibleCells.clear();
    for (auto &[path, cell] : cells) {
        recycleCell(cell);
        if (m_delegate)
            m_delegate->collectionViewDidEndDisplayingCell(this, cell, path);
    }
    auto views = std::move(m_visibleSupplementary);
    m_visibleSupplementary.clear();
    for (auto &[key, view] : views)
        recycleSupplementary(view);
}

// Gets the cell of an item from the data source and marks it as in use. The result is never null,
// which layoutVisibleItems() relies on: a missing or unusable cell is replaced by an empty one.
CollectionViewCell *CollectionView::makeCell(const IndexPath &path) {
    CollectionViewCell *cell =
        m_dataSource ? m_dataSource->collectionViewCellForItemAtIndexPath(this, path) : nullptr;
    // One widget under two paths would be moved from one frame to the other and later pooled
    // twice.
    if (cell && cell->m_inUse) {
        qCWarning(lcPlatform) << "CollectionView: the data source gave the cell of another item for" << path
                              << "; showing an empty cell";
        cell = nullptr;
    }
    if (!cell) {
        if (m_dataSource)
            qCWarning(lcPlatform) << "CollectionView: no cell for" << path << "; showing an empty cell";
        cell = dequeueReusableCellWithReuseIdentifier(QString(), path);
    }
    if (cell->parentWidget() != contentView()) {
        ++m_cellWidgets; // a cell the data source made itself
        cell->hide();
        cell->setParent(contentView());
    }
    // Set here even after a dequeue, as the data source may have made the cell itself or dequeued
    // it for a different path.
    cell->m_indexPath = path;
    cell->m_inUse = true;
    return cell;
}

// Unlike makeCell() this may return null. Nothing is then entered in the visible map, so the data
// source is asked again on the next pass that wants this element.
CollectionReusableView *CollectionView::makeSupplementary(const LayoutAttributes &a) {
    if (!m_dataSource)
        return nullptr;
    CollectionReusableView *view =
        m_dataSource->collectionViewViewForSupplementaryElementOfKind(this, a.kind, a.indexPath);
    if (!view || view->m_inUse)
        return nullptr;
    if (view->parentWidget() != contentView())
        view->setParent(contentView());
    view->m_indexPath = a.indexPath;
    view->m_inUse = true;
    return view;
}

// Brings the widgets in line with the layout in two steps: those no longer wanted go back to the
// pools, then the rest are placed or made. m_inLayout turns calls that come back from the
// delegate, the data source or the scroll view into no-ops; without it they could change the maps
// during the loops. Each way out after the flag is set has to clear it.
void CollectionView::layoutVisibleItems() {
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Comes before the offset is read, because a new content size may change what is in view.
    prepareIfNeeded();
    if (!m_layout) {
        m_inLayout = false;
        return;
    }
    const qreal m = m_preloadMargin;
    // With an offset of 200, a height of 600 and a margin of 100, elements between 100 and 900 are
    // wanted.
    const QRectF visible = QRectF(contentOffset(), bounds().size()).adjusted(-m, -m, m, m);
    // A member, so that its memory is reused from one pass to the next.
    m_scratch.clear();
    m_layout->layoutAttributesForElementsInRect(visible, &m_scratch);

    // Cells that left the area go back to their pools first, so the new ones reuse them.
    std::vector<IndexPath> wanted;
    std::vector<std::pair<int, int>> wantedSupplementary;
    for (const LayoutAttributes &a : m_scratch) {
        if (a.kind == ElementKind::Cell) {
            if (isKnownItem(a.indexPath))
                wanted.push_back(a.indexPath);
        } else if (a.indexPath.section >= 0 && a.indexPath.section < numberOfSections()) {
            wantedSupplementary.push_back({int(a.kind), a.indexPath.section});
        }
    }
    // Sorted for the binary searches only; the second step walks m_scratch in the order the layout
    // gave.
    std::sort(wanted.begin(), wanted.end());
    std::sort(wantedSupplementary.begin(), wantedSupplementary.end());
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            // Cell and path are copied out because erase() destroys the entry that holds them. The
            // entry goes first, so the delegate no longer finds the cell under its path.
            CollectionViewCell *cell = it->second;
            const IndexPath path = it->first;
            it = m_visibleCells.erase(it);
            recycleCell(cell);
            if (m_delegate)
                m_delegate->collectionViewDidEndDisplayingCell(this, cell, path);
        } else {
            ++it;
        }
    }
    for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end();) {
        if (!std::binary_search(wantedSupplementary.begin(), wantedSupplementary.end(), it->first)) {
            recycleSupplementary(it->second);
            it = m_visibleSupplementary.erase(it);
        } else {
            ++it;
        }
    }

    // m_scratch still holds every element the layout gave, so unknown items and sections have to
    // be skipped again before the data source is asked for them.
    for (const LayoutAttributes &a : m_scratch) {
        if (a.kind == ElementKind::Cell) {
            if (!isKnownItem(a.indexPath))
                continue;
            auto found = m_visibleCells.find(a.indexPath);
            if (found != m_visibleCells.end()) {
                place(found->second, a.frame);
                continue;
            }
            CollectionViewCell *cell = makeCell(a.indexPath);
            m_visibleCells.emplace(a.indexPath, cell);
            ui::setFrame(cell, a.frame);
            cell->m_placedFrame = a.frame;
            // A reused cell may still show the state of its former item; m_selected decides. This
            // and the frame are settled before show(), so the cell does not appear half set up.
            const bool selected = m_selected.count(a.indexPath) > 0;
            if (cell->isSelected() != selected)
                cell->setSelected(selected);
            if (m_delegate)
                m_delegate->collectionViewWillDisplayCell(this, cell, a.indexPath);
            cell->show();
        } else {
            const std::pair<int, int> key{int(a.kind), a.indexPath.section};
            if (a.indexPath.section < 0 || a.indexPath.section >= numberOfSections())
                continue;
            auto found = m_visibleSupplementary.find(key);
            if (found != m_visibleSupplementary.end()) {
                if (ui::frame(found->second) != a.frame)
                    ui::setFrame(found->second, a.frame);
                continue;
            }
            CollectionReusableView *view = makeSupplementary(a);
            if (!view)
                continue;
            m_visibleSupplementary.emplace(key, view);
            ui::setFrame(view, a.frame);
            view->show();
        }
    }
    m_inLayout = false;
}

// Runs for each kept cell on each pass, and so on each scroll step, hence the early return when
// the cell is already where it belongs.
void CollectionView::place(CollectionReusableView *view, const QRectF &f) {
    if (view->isPlacedAt(f))
        return;
    if (ui::frame(view) != f)
        ui::setFrame(view, f);
    view->m_placedFrame = f;
}

void CollectionView::contentOffsetChanged() {
    layoutVisibleItems();
}

// The layout decides whether the new size makes its frames stale. The size is remembered either
// way, so the next change is compared with this one, and the pass runs regardless because the
// visible area has changed.
void CollectionView::boundsSizeChanged() {
    const QSizeF size = bounds().size();
    if (m_layout && size != m_preparedSize &&
        m_layout->shouldInvalidateLayoutForBoundsChange(m_preparedSize, size))
        m_needsPrepare = true;
    m_preparedSize = size;
    layoutVisibleItems();
}

// Gives null for an existing item too when it has no cell at the moment, as happens once it is
// scrolled out of the preload area.
CollectionViewCell *CollectionView::cellForItemAtIndexPath(const IndexPath &path) const {
    auto it = m_visibleCells.find(path);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell *cell) const {
    if (!cell || !cell->m_inUse)
        return std::nullopt;
    // The widget is compared as well as the path, since a cell of another CollectionView can carry
    // the same path.
    auto it = m_visibleCells.find(cell->m_indexPath);
    if (it != m_visibleCells.end() && it->second == cell)
        return cell->m_indexPath;
    return std::nullopt;
}

// Asks the layout, not the widgets, so it also finds items without a cell. The layout is not
// prepared first. The exact frame is tested again because an element may meet the 1 by 1 area
// without containing the point.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF &contentPoint) const {
    if (!m_layout)
        return std::nullopt;
    std::vector<LayoutAttributes> found;
    m_layout->layoutAttributesForElementsInRect(QRectF(contentPoint, QSizeF(1, 1)), &found);
    for (const LayoutAttributes &a : found)
        if (a.kind == ElementKind::Cell && a.frame.contains(contentPoint) && isKnownItem(a.indexPath))
            return a.indexPath;
    return std::nullopt;
}

// The order is that of the index paths, which sort the map, not that of creation.
std::vector<CollectionViewCell *> CollectionView::visibleCells() const {
    std::vector<CollectionViewCell *> out;
    out.reserve(m_visibleCells.size());
    for (const auto &[path, cell] : m_visibleCells)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    out.reserve(m_visibleCells.size());
    for (const auto &[path, cell] : m_visibleCells)
        out.push_back(path);
    return out;
}

CollectionReusableView *CollectionView::supplementaryViewForElementKind(ElementKind kind, int section) const {
    auto it = m_visibleSupplementary.find({int(kind), section});
    return it == m_visibleSupplementary.end() ? nullptr : it->second;
}

// Vertical and horizontal flags act separately, and an axis without one keeps its offset. If
// several are given for an axis, the leading edge wins over the trailing edge, and that over
// centring.
void CollectionView::scrollToItemAtIndexPath(const IndexPath &path, unsigned position, bool animated) {
    const std::optional<LayoutAttributes> a = layoutAttributesForItemAtIndexPath(path);
    if (!a) {
        qCWarning(lcPlatform) << "CollectionView: cannot scroll to" << path << "; there is no such item";
        return;
    }
    const QRectF f = a->frame;
    const QSizeF size = bounds().size();
    const QMarginsF in = contentInset();
    QPointF target = contentOffset();
    // Centring uses the area inside the insets. For an item centred at 1000, a height of 600 and a
    // top inset of 50, the target is 1000 - 50 - 550 / 2 = 675, which puts it at 325 in the view,
    // the middle of 50 to 600.
    if (position & ScrollPositionTop)
        target.setY(f.top() - in.top());
    else if (position & ScrollPositionBottom)
        target.setY(f.bottom() - size.height() + in.bottom());
    else if (position & ScrollPositionCenteredVertically)
        target.setY(f.center().y() - in.top() - (size.height() - in.top() - in.bottom()) / 2);
    if (position & ScrollPositionLeft)
        target.setX(f.left() - in.left());
    else if (position & ScrollPositionRight)
        target.setX(f.right() - size.width() + in.right());
    else if (position & ScrollPositionCenteredHorizontally)
        target.setX(f.center().x() - in.left() - (size.width() - in.left() - in.right()) / 2);
    if (position == ScrollPositionNone) {
        scrollRectToVisible(f, animated);
        return;
    }
    setContentOffset(clampedOffset(target), animated);
}

// Selects from code, without telling the delegate as tapEnded() does. The item needs no cell: the
// path is remembered, and layoutVisibleItems() applies it when the cell is made. The unnamed flag
// has no effect.
void CollectionView::selectItemAtIndexPath(const IndexPath &path, bool, unsigned scrollPosition) {
    if (!isKnownItem(path)) {
        qCWarning(lcPlatform) << "CollectionView: cannot select" << path << "; there is no such item";
        return;
    }
    if (!m_allowsMultipleSelection) {
        // A copy, because deselectItemAtIndexPath() erases from m_selected during the loop.
        for (const IndexPath &p : std::vector<IndexPath>(m_selected.begin(), m_selected.end()))
            if (p != path)
                deselectItemAtIndexPath(p, false);
    }
    m_selected.insert(path);
    if (auto *cell = cellForItemAtIndexPath(path))
        cell->setSelected(true);
    if (scrollPosition != ScrollPositionNone)
        scrollToItemAtIndexPath(path, scrollPosition, false);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath &path, bool) {
    m_selected.erase(path);
    if (auto *cell = cellForItemAtIndexPath(path))
        cell->setSelected(false);
}

// Looks only at cells that exist now; a point in a gap between them gives null.
CollectionViewCell *CollectionView::visibleCellAt(const QPointF &contentPos) const {
    for (const auto &[path, cell] : m_visibleCells)
        if (ui::frame(cell).contains(contentPos))
            return cell;
    return nullptr;
}

void CollectionView::tapBegan(const QPointF &contentPos) {
    if (!m_allowsSelection)
        return;
    if (CollectionViewCell *cell = visibleCellAt(contentPos)) {
        // Kept as a path, not a pointer, because the cell may be recycled for another item before
        // the tap ends, and a deletion can then rename it.
        m_highlighted = cell->m_indexPath;
        cell->setHighlighted(true);
    }
}

void CollectionView::tapCancelled() {
    if (m_highlighted) {
        if (auto *cell = cellForItemAtIndexPath(*m_highlighted))
            cell->setHighlighted(false);
        m_highlighted.reset();
    }
}

// The highlight ends in any case. A selected item is switched off when several may be selected;
// otherwise the delegate may refuse, and in single selection the other items are deselected first.
// Tapping the one already selected in single selection reports it as selected again.
void CollectionView::tapEnded(const QPointF &contentPos) {
    tapCancelled();
    if (!m_allowsSelection)
        return;
    CollectionViewCell *cell = visibleCellAt(contentPos);
    if (!cell)
        return;
    const IndexPath path = cell->m_indexPath;
    if (m_allowsMultipleSelection && m_selected.count(path)) {
        deselectItemAtIndexPath(path, false);
        if (m_delegate)
            m_delegate->collectionViewDidDeselectItemAtIndexPath(this, path);
        return;
    }
    if (m_delegate && !m_delegate->collectionViewShouldSelectItemAtIndexPath(this, path))
        return;
    if (!m_allowsMultipleSelection) {
        for (const IndexPath &p : std::vector<IndexPath>(m_selected.begin(), m_selected.end())) {
            if (p == path)
                continue;
            deselectItemAtIndexPath(p, false);
            if (m_delegate)
                m_delegate->collectionViewDidDeselectItemAtIndexPath(this, p);
        }
    }
    // The set and the cell change before the delegate is told, so it sees the new selection when
    // it asks.
    m_selected.insert(path);
    cell->setSelected(true);
    if (m_delegate)
        m_delegate->collectionViewDidSelectItemAtIndexPath(this, path);
}

} // namespace ui
