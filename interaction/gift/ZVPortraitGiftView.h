#pragma once

#include "interaction/gift/ZVGiftPanelView.h"
#include "interaction/gift/ZVPanelCollectionViewCell.h"
#include "platform/ui/lists/CollectionView.h"

namespace ui {
class PageControl;
}

// The portrait gift panel: the room's gifts in pages of eight (four across, two down) with page
// dots, over the footer; recharging presents the recharge screen itself.
class ZVPortraitGiftView : public ZVGiftPanelView,
                           public ZVPanelCollectionViewCellDelegate,
                           private ui::CollectionViewDataSource,
                           private ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    static constexpr qreal kSheetHeight = 235;
    static constexpr int kGiftsPerPage = 8;

    explicit ZVPortraitGiftView(QWidget *parent = nullptr);

    ui::PageControl *pageControl() const { return m_pageControl; }
    const QList<ZVGiftDataManager::Gifts> &dataSource() const { return m_dataSource; }

    // The list cut in order into pages of eight, the last holding the rest.
    static QList<ZVGiftDataManager::Gifts> pagesOf(const ZVGiftDataManager::Gifts &gifts);
    // The page at rest for the grid's offset; 0 for a grid without width.
    static int pageIndex(qreal offsetX, qreal width);

    void ZVPanelCollectionViewCellDidSelectGift(const std::shared_ptr<GiftModel> &gift) override;
    // Dismisses, then presents the recharge screen over the application's root screen.
    void goToRecharge() override;
    // The recharge screen ("ZVSettings" / "ZVRechargeViewController") in its presented form, with
    // its close button, in a navigation screen presented over the top-most screen shown.
    static void presentRechargeScreen();

protected:
    void showGifts(const ZVGiftDataManager::Gifts &gifts) override;
    void reloadGifts() override;
    void layoutSubviews() override;

private:
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *cv,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &) override;
    void scrollViewDidEndDecelerating(ui::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView *scrollView) override;

    ui::PageControl *m_pageControl;
    QList<ZVGiftDataManager::Gifts> m_dataSource;
};
