#pragma once

#include "platform/ui/lists/IndexPath.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace ui {

class CollectionView;

enum class ElementKind { Cell, SectionHeader, SectionFooter };

// Where one element of a collection view goes, in content coordinates.
struct LayoutAttributes {
    ElementKind kind = ElementKind::Cell;
    IndexPath indexPath;
    QRectF frame;
};

// The frames of a layout kept in the order they run along the scrolling axis, found for a rectangle
// by a binary search. Elements must be added line by line (each line not before the previous one);
// elements that overlap along the axis form one band. Layouts keep their answers in one of these.
class LayoutAttributesStore {
public:
    explicit LayoutAttributesStore(Qt::Orientation axis = Qt::Vertical) : m_axis(axis) {}

    void clear(Qt::Orientation axis);
    void add(const LayoutAttributes &a);
    // Drops every element from the first one of `section` on (for a layout that lays out the last
    // section again after items were added to it).
    void truncateToSection(int section);

    void elementsInRect(const QRectF &rect, std::vector<LayoutAttributes> *out) const;
    const LayoutAttributes *item(const IndexPath &path) const;
    const LayoutAttributes *supplementary(ElementKind kind, int section) const;
    const std::vector<LayoutAttributes> &all() const { return m_elements; }

private:
    struct Band {
        qreal min, max;
        int first, end; // element indexes
    };
    struct SectionIndex {
        int firstElement = -1;
        int header = -1, footer = -1;
        std::vector<int> items;
    };
    qreal lo(const QRectF &r) const { return m_axis == Qt::Vertical ? r.top() : r.left(); }
    qreal hi(const QRectF &r) const { return m_axis == Qt::Vertical ? r.bottom() : r.right(); }
    SectionIndex &sectionIndex(int section);

    Qt::Orientation m_axis;
    std::vector<LayoutAttributes> m_elements;
    std::vector<Band> m_bands;
    std::vector<SectionIndex> m_sections;
};

// How a collection view places its elements. A layout reads the collection view's counts (and its
// delegate for sizes) in prepareLayout() and then answers where everything goes; the collection view
// asks only for the elements in the visible rectangle. Subclass it for a layout of your own (FlowLayout
// and ListLayout are the two the toolkit has) and give it with CollectionView::setCollectionViewLayout().
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout();

    CollectionView *collectionView() const { return m_collectionView; }

    // Computes every frame from the collection view's data; runs after reloadData() and after the
    // size changes (see shouldInvalidateLayoutForBoundsChange).
    virtual void prepareLayout() = 0;
    // Items were added at the end of `section`, from `firstNewItem` on; nothing else changed. The
    // default prepares the whole layout again; layouts that can extend what they have do less.
    virtual void prepareForAppendedItems(int section, int firstNewItem);
    virtual QSizeF collectionViewContentSize() const = 0;
    virtual void layoutAttributesForElementsInRect(const QRectF &rect,
                                                   std::vector<LayoutAttributes> *out) const = 0;
    virtual std::optional<LayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath &path) const = 0;
    virtual std::optional<LayoutAttributes> layoutAttributesForSupplementaryElement(ElementKind kind,
                                                                                    int section) const;
    // Whether a new size of the collection view needs prepareLayout(); by default when the size changes.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QSizeF &oldSize, const QSizeF &newSize) const;

    // Asks the collection view to prepare this layout again before it next lays out its cells.
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionView *m_collectionView = nullptr;
};

} // namespace ui
