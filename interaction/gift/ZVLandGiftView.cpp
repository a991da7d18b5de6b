#include "interaction/gift/ZVLandGiftView.h"

#include "interaction/gift/GiftLandScapeCell.h"
#include "platform/ui/lists/FlowLayout.h"

namespace {

const QString kGiftCell = QStringLiteral("GiftLandScapeCell");
constexpr qreal kRowHeight = 95;

} // namespace

ZVLandGiftView::ZVLandGiftView(QWidget *parent) : ZVGiftPanelView(kSheetHeight, kRowHeight, parent) {
    auto *layout = new ui::FlowLayout;
    layout->setScrollDirection(Qt::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    m_collectionView =
        new ui::CollectionView(QRectF(0, 0, bounds().width(), kRowHeight), layout, containerView());
    m_collectionView->setPagingEnabled(true);
    m_collectionView->setShowsHorizontalScrollIndicator(false);
    m_collectionView->setShowsVerticalScrollIndicator(false);
    m_collectionView->registerClass<GiftLandScapeCell>(kGiftCell);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
}

void ZVLandGiftView::layoutSubviews() {
    ZVGiftPanelView::layoutSubviews();
    ui::setFrame(m_collectionView, QRectF(0, 0, bounds().width(), kRowHeight));
}

void ZVLandGiftView::showGifts(const ZVGiftDataManager::Gifts &gifts) {
    m_dataSource = gifts;
    m_collectionView->setContentOffset(QPointF(0, 0));
    m_collectionView->reloadData();
}

void ZVLandGiftView::reloadGifts() {
    const QPointF offset = m_collectionView->contentOffset();
    m_collectionView->reloadData();
    m_collectionView->setContentOffset(offset);
}

void ZVLandGiftView::goToRecharge() {
    // Copied first: dismissing deletes the panel later, and the block belongs to the player.
    const std::function<void()> block = showPortraitThenRechargeBlock;
    dismiss();
    if (block)
        block();
}

int ZVLandGiftView::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(m_dataSource.size());
}

ui::CollectionViewCell *ZVLandGiftView::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                             const ui::IndexPath &path) {
    auto *cell =
        static_cast<GiftLandScapeCell *>(cv->dequeueReusableCellWithReuseIdentifier(kGiftCell, path));
    cell->setGiftModel(m_dataSource.value(path.item()));
    return cell;
}

std::optional<QSizeF> ZVLandGiftView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *cv,
                                                                                 ui::CollectionViewLayout *,
                                                                                 const ui::IndexPath &) {
    const QRectF b = ui::bounds(cv);
    return QSizeF(b.width() / 8, b.height());
}

void ZVLandGiftView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *, const ui::IndexPath &path) {
    if (path.item() >= 0 && path.item() < m_dataSource.size())
        selectGift(m_dataSource.at(path.item()));
}
