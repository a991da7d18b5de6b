#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ScrollView.h"

#include <QHash>
#include <QMarginsF>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ui {

class CollectionView;

// A view the collection view shows for a section's header or footer, reused like cells.
class CollectionReusableView : public View {
    Q_OBJECT
public:
    explicit CollectionReusableView(QWidget *parent = nullptr);
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // Runs when the view is taken from the reuse pool, before the data source fills it again: clear
    // what belongs to the previous record here (its picture request, its texts).
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    // Whether the view stands at `f` as the collection view last placed it.
    bool isPlacedAt(const QRectF &f) const;
    QString m_reuseIdentifier;
    IndexPath m_indexPath;
    bool m_inUse = false;
    // The frame last given to the view (kept here too because reading a view's frame back is a
    // property lookup, too slow to repeat for every shown cell on every scroll step).
    QRectF m_placedFrame;
};

// One item of a collection view. Subclass it, lay your subviews into contentView() (it fills the
// cell), register the subclass under an identifier and dequeue it in the data source. A new cell has
// the size of the item it is made for while its constructor runs, so subviews placed there with
// autoresizing masks follow later sizes. Override setSelected/setHighlighted to show those states.
class CollectionViewCell : public CollectionReusableView {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget *parent = nullptr);

    View *contentView() const { return m_contentView; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

private:
    View *m_contentView;
    bool m_selected = false, m_highlighted = false;
};

// What a collection view asks of its screen. The counts are read at reloadData() and when items are
// inserted; they are trusted until the next of those, so a model that changes in between still
// gets asked only for places that existed at the last reload.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView *) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(CollectionView *, int section) = 0;
    // Return CollectionView::dequeueReusableCellWithReuseIdentifier(identifier, path), filled.
    virtual CollectionViewCell *collectionViewCellForItemAtIndexPath(CollectionView *, const IndexPath &) = 0;
    // Return dequeueReusableSupplementaryViewOfKind(kind, identifier, path), filled.
    virtual CollectionReusableView *
    collectionViewViewForSupplementaryElementOfKind(CollectionView *, ElementKind, const IndexPath &) {
        return nullptr;
    }
};

// What a collection view tells its screen, and the scroll callbacks of ScrollViewDelegate.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView *, const IndexPath &) {
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView *, const IndexPath &) {}
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView *, const IndexPath &) {}
    virtual void collectionViewWillDisplayCell(CollectionView *, CollectionViewCell *, const IndexPath &) {}
    virtual void collectionViewDidEndDisplayingCell(CollectionView *, CollectionViewCell *,
                                                    const IndexPath &) {}
};

// Sizes per item or section for a FlowLayout; an empty answer keeps the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<QSizeF>
    collectionViewLayoutSizeForItemAtIndexPath(CollectionView *, CollectionViewLayout *, const IndexPath &) {
        return std::nullopt;
    }
    virtual std::optional<QMarginsF> collectionViewLayoutInsetForSectionAtIndex(CollectionView *,
                                                                                CollectionViewLayout *, int) {
        return std::nullopt;
    }
    virtual std::optional<qreal>
    collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView *, CollectionViewLayout *, int) {
        return std::nullopt;
    }
    virtual std::optional<qreal>
    collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView *, CollectionViewLayout *,
                                                                 int) {
        return std::nullopt;
    }
    virtual std::optional<QSizeF>
    collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView *, CollectionViewLayout *, int) {
        return std::nullopt;
    }
    virtual std::optional<QSizeF>
    collectionViewLayoutReferenceSizeForFooterInSection(CollectionView *, CollectionViewLayout *, int) {
        return std::nullopt;
    }
};

// A scrolling grid (or list, or strip) that makes widgets only for the items in view and reuses them.
// A screen:
//   1. makes it with a layout (a FlowLayout by default) and sets itself as data source and delegate;
//   2. registers a cell class per identifier: registerClass<RoomCell>("RoomCell");
//   3. answers collectionViewCellForItemAtIndexPath with
//      auto *cell = static_cast<RoomCell *>(cv->dequeueReusableCellWithReuseIdentifier("RoomCell", path));
//      cell->setItem(rows[path.item()]); return cell;
//   4. calls reloadData() when its records change, or insertItemsAtIndexPaths() for a page added at
//      the end (the cells on screen stay as they are).
// A tap on a cell selects it and calls collectionViewDidSelectItemAtIndexPath, unless it lands on a
// control inside the cell: a button's or a field's tap is its own, enabled or not. A collection
// view inside a cell of another (a sideways strip in a vertical list) keeps its own drags and taps.
class CollectionView : public ScrollView {
    Q_OBJECT
public:
    enum ScrollPosition : unsigned {
        ScrollPositionNone = 0,
        ScrollPositionTop = 1 << 0,
        ScrollPositionCenteredVertically = 1 << 1,
        ScrollPositionBottom = 1 << 2,
        ScrollPositionLeft = 1 << 3,
        ScrollPositionCenteredHorizontally = 1 << 4,
        ScrollPositionRight = 1 << 5,
    };

    // Takes the layout; a FlowLayout when none is given.
    explicit CollectionView(const QRectF &frame = {}, CollectionViewLayout *layout = nullptr,
                            QWidget *parent = nullptr);
    ~CollectionView() override;

    CollectionViewLayout *collectionViewLayout() const { return m_layout.get(); }
    void setCollectionViewLayout(CollectionViewLayout *layout); // takes it

    CollectionViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource *d) { m_dataSource = d; }
    CollectionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CollectionViewDelegate *d);

    void registerCell(const QString &identifier, std::function<CollectionViewCell *()> make);
    template <typename Cell> void registerClass(const QString &identifier) {
        registerCell(identifier, [] { return new Cell; });
    }
    void registerSupplementaryView(ElementKind kind, const QString &identifier,
                                   std::function<CollectionReusableView *()> make);
    template <typename V>
    void registerClassForSupplementaryView(ElementKind kind, const QString &identifier) {
        registerSupplementaryView(kind, identifier, [] { return new V; });
    }
    // A cell from the pool of `identifier` or a new one; an unknown identifier gives an empty cell and
    // a warning. Never null.
    CollectionViewCell *dequeueReusableCellWithReuseIdentifier(const QString &identifier,
                                                               const IndexPath &path);
    CollectionReusableView *dequeueReusableSupplementaryViewOfKind(ElementKind kind,
                                                                   const QString &identifier,
                                                                   const IndexPath &path);

    // Reads the counts again, drops the selection and fills the visible area anew (cells are reused).
    void reloadData();
    // Items added at the end of a section keep the cells on screen; any other insertion reloads.
    void insertItemsAtIndexPaths(const std::vector<IndexPath> &paths);
    // Items taken from the start of a section: the others keep their cells, their selection and
    // their place on screen (the offset moves with them), and the layout is prepared again without
    // reloading. Any other deletion reloads.
    void deleteItemsAtIndexPaths(const std::vector<IndexPath> &paths);

    int numberOfSections() const { return int(m_counts.size()); }
    int numberOfItemsInSection(int section) const;

    CollectionViewCell *cellForItemAtIndexPath(const IndexPath &path) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell *cell) const;
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF &contentPoint) const;
    std::vector<CollectionViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    CollectionReusableView *supplementaryViewForElementKind(ElementKind kind, int section) const;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath &path);

    void scrollToItemAtIndexPath(const IndexPath &path, unsigned position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool on) { m_allowsMultipleSelection = on; }
    void selectItemAtIndexPath(const IndexPath &path, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath &path, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const {
        return {m_selected.begin(), m_selected.end()};
    }

    // Points beyond the visible area, along the scrolling axis, that also get their widgets (so a
    // slow scroll seldom builds a cell in the frame it appears).
    qreal preloadMargin() const { return m_preloadMargin; }
    void setPreloadMargin(qreal points) { m_preloadMargin = std::max<qreal>(0, points); }

    // Cell widgets made so far and alive: those shown plus those waiting for reuse.
    int cellWidgetCount() const { return m_cellWidgets; }

    // Prepares the layout when needed and puts widgets on the visible items.
    void layoutVisibleItems();

protected:
    // Runs at the start of reloadData(), before the counts are read again.
    virtual void willReloadData() {}
    // Runs when the first `count` items of `section` are taken away without a reload, before the
    // layout is prepared again.
    virtual void willDeleteLeadingItems(int /*section*/, int /*count*/) {}
    // Runs each time the layout was prepared (whole or for added items), after the content size was set.
    virtual void didPrepareLayout() {}
    // Puts a cell that was dequeued but will not be shown (one only measured) back into its pool.
    void giveBackUnusedCell(CollectionViewCell *cell);
    void tapBegan(const QPointF &contentPos) override;
    void tapCancelled() override;
    void tapEnded(const QPointF &contentPos) override;
    void contentOffsetChanged() override;
    void boundsSizeChanged() override;

private:
    friend class CollectionViewLayout;
    void layoutInvalidated();
    void prepareIfNeeded();
    void readCounts();
    void deleteLeadingItems(int section, int count);
    void recycleAll();
    void recycleCell(CollectionViewCell *cell);
    void recycleSupplementary(CollectionReusableView *view);
    CollectionViewCell *makeCell(const IndexPath &path);
    // Moves a shown cell or header to `f` unless it stands there already.
    void place(CollectionReusableView *view, const QRectF &f);
    CollectionReusableView *makeSupplementary(const LayoutAttributes &a);
    bool isKnownItem(const IndexPath &path) const;
    QSizeF expectedSize(ElementKind kind, const IndexPath &path) const;
    CollectionViewCell *visibleCellAt(const QPointF &contentPos) const;

    std::unique_ptr<CollectionViewLayout> m_layout;
    CollectionViewDataSource *m_dataSource = nullptr;
    CollectionViewDelegate *m_delegate = nullptr;
    std::vector<int> m_counts;
    bool m_countsRead = false;
    bool m_needsPrepare = true;
    bool m_inLayout = false;
    QSizeF m_preparedSize;

    QHash<QString, std::function<CollectionViewCell *()>> m_cellFactories;
    QHash<QString, std::function<CollectionReusableView *()>> m_supplementaryFactories;
    QHash<QString, std::vector<CollectionViewCell *>> m_cellPool;
    QHash<QString, std::vector<CollectionReusableView *>> m_supplementaryPool;
    QSet<QString> m_warnedIdentifiers;
    std::map<IndexPath, CollectionViewCell *> m_visibleCells;
    std::map<std::pair<int, int>, CollectionReusableView *> m_visibleSupplementary; // (kind, section)
    std::vector<LayoutAttributes> m_scratch;
    int m_cellWidgets = 0;

    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    bool m_allowsSelection = true, m_allowsMultipleSelection = false;
    qreal m_preloadMargin = 16;
};

} // namespace ui
