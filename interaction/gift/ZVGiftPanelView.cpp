/*
 * Runs a gift panel from showing to deletion: a backdrop with a sheet that slides up from the
 * bottom. showWithModel raises the sheet and takes the gift list, selectGift marks one gift, and a
 * press on send is judged by evaluateGiftSend before the gift goes out and the panel closes.
 * Closing ends in finish, which takes effect once. Callbacks that can come later hold a guarded
 * pointer or nothing of the panel, since it may be finished or deleted by then.
 */
#include "interaction/gift/ZVGiftPanelView.h"

#include "app/TipManager.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "interaction/gift/ZVGiftGrid.h"
#include "interaction/gift/ZVGiftSendRule.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "player/QVPlayerView.h"
#include "room/LivingRoomViewModel.h"

#include <QMouseEvent>
#include <QPointer>

namespace {

std::shared_ptr<UserItem> currentUser() {
    UserViewModel &users = UserViewModel::sharedInstance();
    if (!users.isLogin() || !users.curUserAll())
        return nullptr;
    return users.curUserAll()->user();
}

} // namespace

// Members are initialised in the order of their declaration, so the container must be declared
// before the grid and the footer, which take it as parent.
ZVGiftPanelView::ZVGiftPanelView(qreal sheetHeight, qreal rowHeight, qreal footerY, QWidget *parent)
    : ui::View(ui::Screen::mainScreen().bounds(), parent), m_sheetHeight(sheetHeight), m_rowHeight(rowHeight),
      m_footerY(footerY), m_containerView(new ui::View(this)),
      m_collectionView(
          makeGiftGrid(Qt::Horizontal, QRectF(0, 0, bounds().width(), rowHeight), m_containerView)),
      m_footerView(new ZVGiftPanelFootView(m_containerView)) {
    m_containerView->setBackgroundColor(QColor(45, 45, 45));
    m_footerView->setDelegate(this);
    m_footerView->setModel(currentUser());
    ui::setFrame(m_containerView, hiddenSheetFrame());
}

ZVGiftPanelView::~ZVGiftPanelView() = default;

QRectF ZVGiftPanelView::shownSheetFrame() const {
    const QRectF b = bounds();
    return QRectF(0, b.height() - m_sheetHeight, b.width(), m_sheetHeight);
}

// Height 0 at the bottom edge: in bounds 667 high with a sheet of 300, showing moves the top from
// 667 to 367 while the height grows from 0 to 300.
QRectF ZVGiftPanelView::hiddenSheetFrame() const {
    const QRectF b = bounds();
    return QRectF(0, b.height(), b.width(), 0);
}

void ZVGiftPanelView::layoutSubviews() {
    ui::setFrame(m_collectionView, QRectF(0, 0, bounds().width(), m_rowHeight));
    ui::setFrame(m_footerView, QRectF(0, m_footerY, bounds().width(), 49));
}

void ZVGiftPanelView::reloadGifts() {
    reloadGiftGridInPlace(m_collectionView);
}

void ZVGiftPanelView::showWithModel(LivingRoomViewModel *model, const std::function<void()> &) {
    // A panel without a parent attaches itself to the key window and takes its size; one with a
    // parent stays where it is.
    if (!parentWidget())
        if (ui::Window *window = ui::Application::shared().keyWindow()) {
            ui::setFrame(this, window->bounds());
            ui::addSubview(window, this);
        }
    m_model = model;
    ui::setFrame(m_containerView, hiddenSheetFrame());
    setAlpha(1);
    layoutSubviews();
    ui::Animator::animate(kAnimationSeconds, {ui::Change::frameTo(m_containerView, shownSheetFrame())});
    takeGiftList(true);
}

// Shows the kept list if it belongs to the anchor's room; otherwise empties the grid and, if
// allowed, requests the list. The reply calls this again with askAgain false, so a list that is
// still empty ends the matter instead of starting another request.
void ZVGiftPanelView::takeGiftList(bool askAgain) {
    if (!m_model)
        return;
    ZVGiftDataManager &service = m_model->giftDataManager();
    const auto anchor = m_model->anchorModel();
    const QString roomId = anchor ? anchor->jump_id() : QString();
    // A list kept for another room is not this room's: its gifts and prices are not on sale here.
    const bool ownRoom = !roomId.isNull() && service.roomID() == roomId;
    // Captured by reference below, which works because fetchGiftListSuccessed runs its blocks
    // before it returns.
    bool served = false;
    if (ownRoom)
        service.fetchGiftListSuccessed(
            [this, &served](const ZVGiftDataManager::Gifts &gifts) {
                served = true;
                m_footerView->setModel(currentUser());
                showGifts(gifts);
            },
            {});
    if (served)
        return;
    showGifts({});
    if (askAgain && !roomId.isNull())
        service.requestGiftsWithRoomID(roomId, [self = QPointer<ZVGiftPanelView>(this)](const QJsonObject &) {
            if (self && !self->m_finished)
                self->takeGiftList(false);
        });
}

void ZVGiftPanelView::selectGift(const std::shared_ptr<GiftModel> &gift) {
    if (!gift)
        return;
    // The old mark is cleared before the new one is set, so choosing the same gift twice leaves it
    // marked.
    if (m_selectedGiftModel)
        m_selectedGiftModel->setDidSelected(false);
    gift->setDidSelected(true);
    m_selectedGiftModel = gift;
    m_footerView->sendGiftBtn()->setSelected(true);
    reloadGifts();
}

void ZVGiftPanelView::hanleGiftFootViewSendGift(ZVGiftPanelFootView *) {
    if (m_sent || m_finished) // a second click while the first send leaves
        return;
    const std::shared_ptr<UserItem> user = currentUser();
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    const bool forbidden = player && player->isPlayerManmadeForbidSendGift();
    switch (evaluateGiftSend(m_selectedGiftModel.get(), user.get(), forbidden)) {
    case ZVGiftSendOutcome::NoGift:
        TipManager::showError(QStringLiteral("请选中礼物"));
        return;
    // A coin shortage closes the panel, while a cash shortage leaves it open behind the offer to
    // recharge.
    case ZVGiftSendOutcome::CoinShort:
        TipManager::showError(QStringLiteral("Zorv毛不够用"));
        dismiss();
        return;
    case ZVGiftSendOutcome::CashShort:
        showRechargeAlertView();
        return;
    case ZVGiftSendOutcome::Nothing:
        return;
    case ZVGiftSendOutcome::Forbidden:
        TipManager::showError(QStringLiteral("现在不能再送礼物了"));
        return;
    case ZVGiftSendOutcome::Send:
        break;
    }
    if (!m_model)
        return;
    // Set before the send, so a click handled while sendGift is still running cannot send a second
    // gift.
    m_sent = true;
    // acc_id becomes the receiver and jump_id the room; without an anchor both are null strings
    // and sendGiftWithID leaves them out of the request.
    const auto anchor = m_model->anchorModel();
    // The service debits the balance at once; the reply comes after the panel has gone, so it
    // holds nothing of the panel.
    m_model->giftDataManager().sendGift(
        *m_selectedGiftModel, anchor ? anchor->acc_id() : QString(), anchor ? anchor->jump_id() : QString(),
        [](const std::optional<ZVError> &error) {
            if (error)
                TipManager::showError(ZVHTTPAPIManager::messageForUser(*error));
        });
    dismiss();
}

void ZVGiftPanelView::hanleGiftFootViewRecharge(ZVGiftPanelFootView *) {
    goToRecharge();
}

void ZVGiftPanelView::showRechargeAlertView() {
    auto *alert =
        new ui::AlertView(kRechargeAlertTitle, QString(), QStringLiteral("取消"), {QStringLiteral("充值")});
    // The alert can outlast the panel, so the handler checks that the panel still exists and has
    // not finished.
    alert->setClickedHandler([self = QPointer<ZVGiftPanelView>(this)](int index) {
        if (index == 1 && self && !self->m_finished)
            self->goToRecharge();
    });
    alert->show();
}

void ZVGiftPanelView::dismiss() {
    finish();
}

// Slides the sheet down and fades the panel out before finishing, whereas dismiss closes it at
// once.
void ZVGiftPanelView::tappedCancel() {
    if (m_finished)
        return;
    ui::Animator::animate(
        kAnimationSeconds,
        {ui::Change::frameTo(m_containerView, hiddenSheetFrame()), ui::Change::alphaTo(this, 0)},
        [self = QPointer<ZVGiftPanelView>(this)](bool) {
            if (self)
                self->finish();
        });
}

void ZVGiftPanelView::finish() {
    if (m_finished)
        return;
    // Set before the block runs, so a block that dismisses the panel again has no effect.
    m_finished = true;
    if (completionBlock)
        completionBlock();
    ui::removeFromSuperview(this);
    // Deletion waits for the event loop, because finish can be running inside a click handler of
    // the panel's own send button.
    deleteLater();
}

void ZVGiftPanelView::mousePressEvent(QMouseEvent *e) {
    // Only clicks that reach the panel itself, outside the sheet, close it.
    m_backdropPressed = !ui::frame(m_containerView).contains(e->position());
    e->accept();
}

void ZVGiftPanelView::mouseReleaseEvent(QMouseEvent *e) {
    // The press must fall outside the sheet and the release within the panel; dragging off the
    // panel before letting go keeps it open.
    if (m_backdropPressed && rect().contains(e->position().toPoint()))
        tappedCancel();
    m_backdropPressed = false;
    e->accept();
}
