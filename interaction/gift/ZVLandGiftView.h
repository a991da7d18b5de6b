#pragma once

#include "interaction/gift/ZVGiftGrid.h"
#include "interaction/gift/ZVGiftPanelView.h"

// The landscape gift panel of the full-screen player: one row of gifts, eight to a screen width,
// over the footer; recharging is handed to the player, which turns to portrait first.
class ZVLandGiftView : public ZVGiftPanelView {
    Q_OBJECT
public:
    static constexpr qreal kSheetHeight = 144;

    explicit ZVLandGiftView(QWidget *parent = nullptr);

    const ZVGiftDataManager::Gifts &dataSource() const { return m_gifts.gifts(); }

    // Set by the player; run after the panel was dismissed when the user asks to recharge.
    std::function<void()> showPortraitThenRechargeBlock;

    void goToRecharge() override;

protected:
    void showGifts(const ZVGiftDataManager::Gifts &gifts) override;

private:
    ZVGiftGridSource m_gifts;
};
