#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"

#include <QMarginsF>

#include <optional>
#include <vector>

namespace ui {

class CollectionView;

// The flow arithmetic on its own: items fill a line across the view (left to right when scrolling
// vertically, top to bottom when scrolling sideways), then the next line; sections follow each other
// with their header before and footer after them. A line holding several items spreads them over
// its whole width (the spacing between them is at least itemSpacing); a line of one item centres it.
// Items of one line are centred across the line, whose depth is that of its deepest item.
struct FlowSectionInput {
    std::vector<QSizeF> itemSizes;
    QMarginsF inset;
    qreal lineSpacing = 0; // between lines
    qreal itemSpacing = 0; // between items of one line
    // Only the height counts when scrolling vertically (the header spans the width), only the width
    // when scrolling sideways; zero: no header or footer.
    QSizeF headerSize{0, 0}, footerSize{0, 0};
};

struct FlowSectionFrames {
    std::optional<QRectF> header, footer;
    std::vector<QRectF> items;
};

// Lays out one section starting `start` points along the scrolling axis into a view of `viewSize`;
// returns where the next section starts. Sizes that are negative or not numbers count as zero (with
// a warning); an item larger than the line has a line of its own.
qreal layoutFlowSection(Qt::Orientation scrollDirection, const QSizeF &viewSize,
                        const FlowSectionInput &section, qreal start, FlowSectionFrames *out);

struct FlowLayoutFrames {
    std::vector<FlowSectionFrames> sections;
    QSizeF contentSize;
};
FlowLayoutFrames computeFlowLayout(Qt::Orientation scrollDirection, const QSizeF &viewSize,
                                   const std::vector<FlowSectionInput> &sections);

// The grid layout of the collection view. A screen sets the sizes here for every item, or answers
// the CollectionViewDelegateFlowLayout methods for sizes that differ per item or section:
//   auto *layout = new ui::FlowLayout;
//   layout->setItemSize({172.5, 131});
//   layout->setSectionInset({10, 10, 10, 10});
//   collectionView->setCollectionViewLayout(layout); // the collection view owns it
// Adding items at the end of the last section lays out that section only.
class FlowLayout : public CollectionViewLayout {
public:
    FlowLayout() = default;

    Qt::Orientation scrollDirection() const { return m_direction; }
    void setScrollDirection(Qt::Orientation d);
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF &s);
    qreal minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(qreal s);
    qreal minimumInteritemSpacing() const { return m_itemSpacing; }
    void setMinimumInteritemSpacing(qreal s);
    QMarginsF sectionInset() const { return m_inset; }
    void setSectionInset(const QMarginsF &inset);
    QSizeF headerReferenceSize() const { return m_headerSize; }
    void setHeaderReferenceSize(const QSizeF &s);
    QSizeF footerReferenceSize() const { return m_footerSize; }
    void setFooterReferenceSize(const QSizeF &s);

    void prepareLayout() override;
    void prepareForAppendedItems(int section, int firstNewItem) override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    void layoutAttributesForElementsInRect(const QRectF &rect,
                                           std::vector<LayoutAttributes> *out) const override;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath &path) const override;
    std::optional<LayoutAttributes> layoutAttributesForSupplementaryElement(ElementKind kind,
                                                                            int section) const override;
    bool shouldInvalidateLayoutForBoundsChange(const QSizeF &oldSize, const QSizeF &newSize) const override;

private:
    FlowSectionInput sectionInput(int section, int count, const FlowSectionInput *reuse) const;
    void layoutFrom(int section);

    Qt::Orientation m_direction = Qt::Vertical;
    QSizeF m_itemSize{50, 50};
    qreal m_lineSpacing = 10, m_itemSpacing = 10;
    QMarginsF m_inset;
    QSizeF m_headerSize{0, 0}, m_footerSize{0, 0};

    QSizeF m_viewSize;
    std::vector<FlowSectionInput> m_inputs;
    std::vector<qreal> m_sectionStarts;
    LayoutAttributesStore m_store;
    QSizeF m_contentSize;
};

} // namespace ui
