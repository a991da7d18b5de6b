#include "interaction/gift/ZVPanelCollectionViewCell.h"

#include "interaction/gift/GiftModel.h"
#include "interaction/gift/GiftPortraitCell.h"
#include "platform/ui/lists/FlowLayout.h"

namespace {
const QString kGiftCell = QStringLiteral("GiftPortraitCell");
}

ZVPanelCollectionViewCell::ZVPanelCollectionViewCell(QWidget *parent) : ui::CollectionViewCell(parent) {}

ui::CollectionView *ZVPanelCollectionViewCell::collectionView() {
    if (!m_collectionView) {
        auto *layout = new ui::FlowLayout;
        layout->setScrollDirection(Qt::Vertical);
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        m_collectionView = new ui::CollectionView(bounds(), layout, contentView());
        m_collectionView->setPagingEnabled(true);
        m_collectionView->setShowsVerticalScrollIndicator(false);
        m_collectionView->setShowsHorizontalScrollIndicator(false);
        m_collectionView->registerClass<GiftPortraitCell>(kGiftCell);
        m_collectionView->setDataSource(this);
        m_collectionView->setDelegate(this);
    }
    return m_collectionView;
}

void ZVPanelCollectionViewCell::setDataSource(const QList<std::shared_ptr<GiftModel>> &gifts) {
    m_dataSource = gifts;
    collectionView()->reloadData();
}

void ZVPanelCollectionViewCell::prepareForReuse() {
    m_dataSource.clear();
    if (m_collectionView)
        m_collectionView->reloadData();
}

void ZVPanelCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    ui::setFrame(collectionView(), bounds());
}

int ZVPanelCollectionViewCell::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(m_dataSource.size());
}

ui::CollectionViewCell *
ZVPanelCollectionViewCell::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                const ui::IndexPath &path) {
    auto *cell = static_cast<GiftPortraitCell *>(cv->dequeueReusableCellWithReuseIdentifier(kGiftCell, path));
    cell->setGiftModel(m_dataSource.value(path.item()));
    return cell;
}

std::optional<QSizeF> ZVPanelCollectionViewCell::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *cv, ui::CollectionViewLayout *, const ui::IndexPath &) {
    const QRectF b = ui::bounds(cv);
    return QSizeF(b.width() / 4, b.height() / 2);
}

void ZVPanelCollectionViewCell::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *,
                                                                       const ui::IndexPath &path) {
    if (path.item() < 0 || path.item() >= m_dataSource.size())
        return;
    if (m_delegate)
        m_delegate->ZVPanelCollectionViewCellDidSelectGift(m_dataSource.at(path.item()));
}
