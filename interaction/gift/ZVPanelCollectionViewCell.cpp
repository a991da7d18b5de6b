/*
 * Holds a small gift grid inside one page cell and forwards a choice in it to the delegate;
 * without a delegate the choice is ignored.
 */
#include "interaction/gift/ZVPanelCollectionViewCell.h"

#include "app/net/GiftModel.h"
#include "interaction/gift/GiftPortraitCell.h"

namespace {
const QString kGiftCell = QStringLiteral("GiftPortraitCell");
}

ZVPanelCollectionViewCell::ZVPanelCollectionViewCell(QWidget *parent)
    : ui::CollectionViewCell(parent),
      m_gifts(kGiftCell, 4, 2, [this](const std::shared_ptr<GiftModel> &gift) {
          if (m_delegate)
              m_delegate->ZVPanelCollectionViewCellDidSelectGift(gift);
      }) {}

// Made on first call and kept for the cell's life, so the class registration and the attaching of
// the source happen once.
ui::CollectionView *ZVPanelCollectionViewCell::collectionView() {
    if (!m_collectionView) {
        m_collectionView = makeGiftGrid(Qt::Vertical, bounds(), contentView());
        m_collectionView->registerClass<GiftPortraitCell>(kGiftCell);
        m_gifts.attach(m_collectionView);
    }
    return m_collectionView;
}

void ZVPanelCollectionViewCell::setDataSource(const QList<std::shared_ptr<GiftModel>> &gifts) {
    m_gifts.setGifts(gifts);
    collectionView()->reloadData();
}

void ZVPanelCollectionViewCell::prepareForReuse() {
    // Drops the old page's gifts before the cell serves another page. The member is tested
    // directly because collectionView() would create the grid.
    m_gifts.setGifts({});
    if (m_collectionView)
        m_collectionView->reloadData();
}

void ZVPanelCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    ui::setFrame(collectionView(), bounds());
}
