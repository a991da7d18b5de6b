#pragma once

#include "interaction/gift/ZVGiftPanelView.h"
#include "platform/ui/lists/CollectionView.h"

// The landscape gift panel of the full-screen player: one row of gifts, eight to a screen width,
// over the footer; recharging is handed to the player, which turns to portrait first.
class ZVLandGiftView : public ZVGiftPanelView,
                       private ui::CollectionViewDataSource,
                       private ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    static constexpr qreal kSheetHeight = 144;

    explicit ZVLandGiftView(QWidget *parent = nullptr);

    ui::CollectionView *collectionView() const { return m_collectionView; }
    const ZVGiftDataManager::Gifts &dataSource() const { return m_dataSource; }

    // Set by the player; run after the panel was dismissed when the user asks to recharge.
    std::function<void()> showPortraitThenRechargeBlock;

    void goToRecharge() override;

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
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *, const ui::IndexPath &path) override;

    ui::CollectionView *m_collectionView;
    ZVGiftDataManager::Gifts m_dataSource;
};
