/*
 * Shows the whole gift list as one sideways row, with a grid source feeding the base panel's
 * collection view and passing each chosen gift back to selectGift.
 */
#include "interaction/gift/ZVLandGiftView.h"

#include "interaction/gift/GiftLandScapeCell.h"

namespace {

const QString kGiftCell = QStringLiteral("GiftLandScapeCell");
constexpr qreal kRowHeight = 95;

} // namespace

// The row height is passed twice, the second time as the footer's y, so the footer starts exactly
// where the row ends.
ZVLandGiftView::ZVLandGiftView(QWidget *parent)
    : ZVGiftPanelView(kSheetHeight, kRowHeight, kRowHeight, parent),
      m_gifts(kGiftCell, 8, 1, [this](const std::shared_ptr<GiftModel> &gift) { selectGift(gift); }) {
    collectionView()->registerClass<GiftLandScapeCell>(kGiftCell);
    m_gifts.attach(collectionView());
}

void ZVLandGiftView::showGifts(const ZVGiftDataManager::Gifts &gifts) {
    m_gifts.setGifts(gifts);
    collectionView()->setContentOffset(QPointF(0, 0));
    collectionView()->reloadData();
}

void ZVLandGiftView::goToRecharge() {
    // Copied first: dismissing deletes the panel later, and the block belongs to the player.
    const std::function<void()> block = showPortraitThenRechargeBlock;
    dismiss();
    if (block)
        block();
}
