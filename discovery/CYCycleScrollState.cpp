/*
 * Computes a carousel's items, timer steps and dot positions from the picture count, the loop flag
 * and the offsets passed in, changing no state.
 */
#include "discovery/CYCycleScrollState.h"

#include <cmath>

int CYCycleScrollState::pictureIndex(int item) const {
    return pictureCount > 0 ? item % pictureCount : item;
}

int CYCycleScrollState::openingItem() const {
    return infiniteLoop ? int(totalItemsCount() * 0.5) : 0;
}

// With three looping pictures there are 300 items; stepping from item 299 gives 300, so both
// target and jump become 150. That is a whole number of copies, so picture 2 is still followed by
// picture 0.
std::optional<CYCycleScrollState::Step> CYCycleScrollState::automaticScrollStep(qreal offsetX,
                                                                                qreal itemWidth) const {
    const int total = totalItemsCount();
    if (total == 0 || !(itemWidth > 0) || !std::isfinite(offsetX))
        return std::nullopt;
    Step step;
    step.target = int(offsetX / itemWidth) + 1;
    if (step.target >= total) {
        step.target = infiniteLoop ? int(total * 0.5) : 0;
        step.jumpTo = step.target;
    }
    // A far negative offset would otherwise give a target below zero.
    step.target = std::max(0, step.target);
    return step;
}

int CYCycleScrollState::currentPage(qreal offsetX, qreal viewWidth) const {
    if (pictureCount == 0 || !(viewWidth > 0) || !std::isfinite(offsetX))
        return 0;
    const int item = int((offsetX + viewWidth * 0.5) / viewWidth);
    // Remainders of negative items are negative in C++: with three pictures, item -1 becomes page
    // 2.
    return ((item % pictureCount) + pictureCount) % pictureCount;
}

QRectF CYCycleScrollState::indicatorFrame(const QSizeF &indicatorSize, const QSizeF &carouselSize,
                                          bool centred) {
    const qreal x = centred ? (carouselSize.width() - indicatorSize.width()) / 2
                            : carouselSize.width() - indicatorSize.width() - 10;
    const qreal y = carouselSize.height() - indicatorSize.height() - 10;
    return {QPointF(x, y), indicatorSize};
}

QSizeF CYCycleScrollState::platformIndicatorSize(int pictures, const QSizeF &dotSize) {
    return {pictures * dotSize.width() * 1.2, dotSize.height()};
}
