#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"

namespace ui {

class ListView;

// The layout of a ListView: one column of rows of their own heights, each section between its
// header and footer, the whole between the list's header and footer views. Rows added at the end
// of the last section are laid out without touching the others.
class ListViewLayout : public CollectionViewLayout {
public:
    void prepareLayout() override;
    void prepareForAppendedItems(int section, int firstNewItem) override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    void layoutAttributesForElementsInRect(const QRectF &rect,
                                           std::vector<LayoutAttributes> *out) const override;
    std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath &path) const override;
    std::optional<LayoutAttributes> layoutAttributesForSupplementaryElement(ElementKind kind,
                                                                            int section) const override;
    bool shouldInvalidateLayoutForBoundsChange(const QSizeF &oldSize, const QSizeF &newSize) const override;

    // Where the list's own footer view starts (after the last section).
    qreal sectionsEnd() const { return m_sectionsEnd; }

private:
    ListView *list() const;
    void layoutFrom(int section);

    LayoutAttributesStore m_store;
    std::vector<qreal> m_sectionStarts;
    qreal m_sectionsEnd = 0;
    QSizeF m_contentSize;
};

} // namespace ui
