#pragma once

#include "interaction/gift/ZVGiftDataManager.h"
#include "interaction/gift/ZVGiftPanelFootView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>

class LivingRoomViewModel;

// What the portrait and the landscape gift panels share: a clear panel over the whole screen on
// the key window, a sheet sliding up from the bottom with a row that pages sideways (of gifts, or
// of pages of gifts) over the footer, the choice of one gift, the send rules, the recharge alert
// and the closing by a click above the sheet. Each opening makes a new panel; it deletes itself
// once dismissed or closed.
class ZVGiftPanelView : public ui::View, public ZVGiftPanelFootViewDelegate {
    Q_OBJECT
public:
    static constexpr double kAnimationSeconds = 0.25;
    static inline const QString kRechargeAlertTitle =
        QStringLiteral("当前余额不足,充值才可以继续送礼,是否去充值?");

    ~ZVGiftPanelView() override;

    // Run on every dismissal when set.
    std::function<void()> completionBlock;

    ui::View *containerView() const { return m_containerView; }
    // The row at the top of the sheet.
    ui::CollectionView *collectionView() const { return m_collectionView; }
    ZVGiftPanelFootView *footerView() const { return m_footerView; }
    LivingRoomViewModel *model() const { return m_model; }
    std::shared_ptr<GiftModel> selectedGiftModel() const { return m_selectedGiftModel; }

    // Adds the panel to the key window when it has no parent, slides the sheet up and shows the
    // room's gifts; a panel that finds no list for the room asks for it once more. The
    // completion is not kept (the callers pass none).
    void showWithModel(LivingRoomViewModel *model, const std::function<void()> &completion = {});
    // Runs completionBlock and removes the panel at once.
    void dismiss();
    // Slides the sheet down and fades the panel out, then as dismiss.
    void tappedCancel();
    void showRechargeAlertView();

    // The footer's buttons.
    void hanleGiftFootViewSendGift(ZVGiftPanelFootView *footView) override;
    void hanleGiftFootViewRecharge(ZVGiftPanelFootView *footView) override;

protected:
    ZVGiftPanelView(qreal sheetHeight, qreal rowHeight, qreal footerY, QWidget *parent);

    // The sheet at rest and hidden, in the panel's coordinates.
    QRectF shownSheetFrame() const;
    QRectF hiddenSheetFrame() const;
    // Marks the gift as the one chosen (only it), selects "赠送" and shows the marks again.
    void selectGift(const std::shared_ptr<GiftModel> &gift);

    // The panel's own row: takes the list (empty when there is none) and reloads from its start.
    virtual void showGifts(const ZVGiftDataManager::Gifts &gifts) = 0;
    // Shows the marks again where the row stands.
    virtual void reloadGifts();
    // Where recharging goes once the user asks for it.
    virtual void goToRecharge() = 0;

    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void takeGiftList(bool askAgain);
    void finish();

    qreal m_sheetHeight;
    qreal m_rowHeight;
    qreal m_footerY;
    ui::View *m_containerView;
    ui::CollectionView *m_collectionView;
    ZVGiftPanelFootView *m_footerView;
    LivingRoomViewModel *m_model = nullptr;
    std::shared_ptr<GiftModel> m_selectedGiftModel;
    bool m_backdropPressed = false;
    bool m_sent = false;
    bool m_finished = false;
};
