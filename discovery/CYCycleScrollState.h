#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

// The banner carousel's arithmetic, without a view: how many items the pictures make, which picture
// an item shows, where it opens, where the timer's step goes and which page the dots show. Every
// division guards against a view not yet laid out (no width) and against no pictures.
class CYCycleScrollState {
public:
    static constexpr int kLoopCopies = 100;   // copies of the pages when looping
    static constexpr int kMaxRetryCount = 30; // retries go on while the shared count is at most this

    int pictureCount = 0;
    bool infiniteLoop = true;

    int totalItemsCount() const { return infiniteLoop ? pictureCount * kLoopCopies : pictureCount; }
    // The picture of item `item`: the item modulo the picture count (the item itself without pictures).
    int pictureIndex(int item) const;
    // Where a carousel opens: the middle of its copies when looping, else the first item.
    int openingItem() const;

    // One step of the timer from `offsetX`: the item to scroll to with animation, and, when the step
    // ran past the last item, the item to jump to first without animation. None while there are no
    // items or no width.
    struct Step {
        int target = 0;
        std::optional<int> jumpTo;
    };
    std::optional<Step> automaticScrollStep(qreal offsetX, qreal itemWidth) const;

    // The page the dots show for `offsetX` in a view `viewWidth` wide: the nearest item's picture.
    int currentPage(qreal offsetX, qreal viewWidth) const;

    // The dots' frame: centred, or 10 points from the right edge; 10 points above the bottom.
    static QRectF indicatorFrame(const QSizeF &indicatorSize, const QSizeF &carouselSize, bool centred);
    // The platform-style indicator's size: picture count x dot width x 1.2 wide, one dot high.
    static QSizeF platformIndicatorSize(int pictures, const QSizeF &dotSize);
};
