/*
 * Computes all phrase frames in one pass and keeps them, so that later queries by index or by
 * rectangle only read the stored result.
 */
#include "interaction/hotbarrage/HotBarrageCollectionFlow.h"

#include <algorithm>

void HotBarrageCollectionFlow::prepareLayout(const QList<QSizeF> &sizes, double height,
                                             const QMarginsF &insets) {
    m_frames.clear();
    m_colArr.clear();
    if (kColCount <= 0 || sizes.isEmpty()) {
        m_contentSize = QSizeF(0, height);
        return;
    }
    m_edgeInsets = insets;
    m_colArr = QList<double>(kColCount, 0.0);
    m_frames.reserve(sizes.size());
    // With 3 rows and a height of 136, (136 - 20 - 3 * 32) / 2 leaves 10 between rows.
    if (kColCount > 2) {
        // A strip too short for its rows would make them overlap; they touch instead.
        m_itemsPadding =
            std::max(0.0, (height - kVerticalInsets - kColCount * kItemHeight) / double(kColCount - 1));
    }
    for (const QSizeF &size : sizes) {
        int row = 0;
        for (int i = 1; i < kColCount; ++i) {
            if (m_colArr[i] < m_colArr[row])
                row = i;
        }
        // The left inset precedes every phrase, so it is also the gap between neighbours. With
        // inset 10, two rows and widths 50, 80 and 30, the rows end at 60 and 90, and the third
        // phrase starts at 70 in the first row.
        const double x = insets.left() + m_colArr[row];
        const double y = insets.top() + row * (size.height() + m_itemsPadding);
        m_frames.append(QRectF(x, y, size.width(), size.height()));
        m_colArr[row] = x + size.width();
    }
    const double longest = *std::max_element(m_colArr.cbegin(), m_colArr.cend());
    m_contentSize = QSizeF(longest + insets.bottom(), height);
}

QList<int> HotBarrageCollectionFlow::itemsInRect(const QRectF &rect) const {
    QList<int> items;
    for (int i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i].intersects(rect))
            items.append(i);
    }
    return items;
}
