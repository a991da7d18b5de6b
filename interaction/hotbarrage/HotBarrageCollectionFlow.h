#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

// The phrase strip's layout: the phrases in a fixed number of rows that scroll sideways together.
// Each phrase, in list order, goes to the end of the row that is shortest at that moment (ties go
// to the lowest row), so rows of phrases of different widths stay about equally long.
class HotBarrageCollectionFlow {
public:
    static constexpr double kItemHeight = 32;     // the picker's cell height
    static constexpr double kVerticalInsets = 20; // the picker's top and bottom insets together

    // Rows; 0 or less places nothing.
    int kColCount = 0;

    // Places every item again: `sizes` in item order, within a strip `height` points high.
    void prepareLayout(const QList<QSizeF> &sizes, double height, const QMarginsF &insets);

    // The placed frame of each item, by index; empty when nothing was placed.
    const QList<QRectF> &frames() const { return m_frames; }
    QRectF frameForItem(int item) const { return m_frames.value(item); }
    // The items whose frames meet `rect`, in index order.
    QList<int> itemsInRect(const QRectF &rect) const;
    // Ten points (the bottom inset) after the longest row; the strip's height.
    QSizeF contentSize() const { return m_contentSize; }

    const QList<double> &colArr() const { return m_colArr; }
    double itemsPadding() const { return m_itemsPadding; }
    QMarginsF edgeInsets() const { return m_edgeInsets; }

private:
    QList<QRectF> m_frames;
    QList<double> m_colArr;
    QMarginsF m_edgeInsets;
    double m_itemsPadding = 0; // kept from one pass to the next
    QSizeF m_contentSize;
};
