/*
 * Moves the portrait chat input between its resting, typing, panel-open and closed positions.
 * Targets are worked out from the frame it was made with, not from the current one, so repeated
 * moves do not add up. Changes of the on-screen keyboard arrive in keyboardWillChangeFrame, and
 * presses on the bar arrive in the chatToolBar callbacks. A face or more press opens the panel
 * directly only when the user is not typing; otherwise the keyboard's going down does it. When the
 * bar changes height, the frame grows or shrinks at its top edge.
 */
#include "interaction/keyboard/ChatKeyBoard.h"

#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/keyboard/ChatToolBar.h"

#include "app/AppDelegate.h"
#include "app/ZVTabBarController.h"
#include "platform/ui/views/Animator.h"
#include "player/RoomScreenState.h"
#include "usercentre/ZVLoginPanelViewController.h"

ChatKeyBoard *ChatKeyBoard::keyBoard(QWidget *parent) {
    return keyBoardWithNavgationBarTranslucent(true, parent);
}

ChatKeyBoard *ChatKeyBoard::keyBoardWithNavgationBarTranslucent(bool translucent, QWidget *parent) {
    const QRectF screen = screenBounds();
    // On a screen 667 points tall the top is 667 - 49 = 618, or 554 without translucency. The
    // shift has to come before construction, because the constructor's frame becomes the origin of
    // later positions.
    QRectF frame(0, screen.height() - kChatToolBarHeight, screen.width(), kChatKeyBoardHeight);
    if (!translucent)
        frame.translate(0, -64);
    auto *keyboard = new ChatKeyBoard(frame, parent);
    keyboard->setTranslucent(translucent);
    return keyboard;
}

ChatKeyBoard *ChatKeyBoard::keyBoardWithParentViewBounds(const QRectF &bounds, QWidget *parent) {
    return new ChatKeyBoard(
        QRectF(0, bounds.height() - kChatToolBarHeight, screenBounds().width(), kChatKeyBoardHeight), parent);
}

ChatKeyBoard::ChatKeyBoard(const QRectF &frame, QWidget *parent) : ChatKeyBoardBase(frame, parent) {
    setUpBar(ChatToolBarStyleRoom);
    // In a 275-point frame the picker starts at 275 - 226 = 49, directly under the bar.
    setUpPicker(new HotBarrageView(
        QRectF(0, frame.height() - kPanelHeight, screenBounds().width(), kPanelHeight), this));
}

// How far the resting bar's lower edge stands above the screen's bottom: 667 - (618 + 49) = 0, or
// 64 when made without translucency.
qreal ChatKeyBoard::bottomOffset() const {
    return screenBounds().height() - (m_keyboardInitialFrame.y() + kChatToolBarHeight);
}

void ChatKeyBoard::moveTo(qreal y, double seconds) {
    QRectF f = frame();
    f.moveTo(0, y);
    if (seconds > 0)
        ui::Animator::animate(seconds, {ui::Change::frameTo(this, f)});
    else
        setFrame(f);
}

void ChatKeyBoard::moveToPanelOpen(double seconds, double delay, bool showPicker) {
    const qreal h = frame().height(), w = frame().width();
    QRectF f = frame();
    // This puts the frame's lower edge where the bar's lower edge is at rest: with a height of 275
    // the top goes to y0 - 226. The frame rises equally far when the picker is hidden.
    f.moveTo(0, m_keyboardInitialFrame.y() + kChatToolBarHeight - h);
    m_hotBarrageView->setVisible(showPicker);
    ui::AnimationOptions options;
    options.delay = delay;
    if (delay > 0)
        options.curve = ui::Curve::Linear;
    ui::Animator::animate(
        seconds,
        {ui::Change::frameTo(this, f),
         ui::Change::frameTo(m_hotBarrageView, QRectF(0, h - kPanelHeight, w, kPanelHeight))},
        {}, options);
}

void ChatKeyBoard::keyboardWillChangeFrame(const KeyboardFrameChange &change) {
    // While a login sheet raised from the room is up, its fields' keyboard moves nothing here.
    if (RoomScreenState::shared().isLoginPanelUp())
        return;
    const QRectF f = frame();
    const qreal y0 = m_keyboardInitialFrame.y();
    const qreal h = f.height(), w = f.width();
    // Measures how far the frame's centre is above the resting bar's lower edge. With that edge at
    // 667 and the frame's top at 360, the centre is at 497.5, and 169.5 < 275 lets the panel open.
    const bool panelFits = (y0 + kChatToolBarHeight) - f.center().y() < h;
    if ((m_chatToolBar->faceSelected() || m_chatToolBar->moreFuncSelected()) && panelFits) {
        // "弹" pressed while typing: the picker rises where the keyboard goes down. The more
        // panel slot is empty, so a more press only moves the keyboard.
        moveToPanelOpen(0.25, 0.03, m_chatToolBar->faceSelected());
        return;
    }
    // h - 226 is the bar's present height, so the bar's lower edge meets the keyboard's top. With
    // the keyboard's top at 409, a 49-point bar and no offset, the result is 360.
    const qreal yNew = change.end.y() - (h - kPanelHeight) - bottomOffset();
    switch (change.move(screenBounds().height())) {
    case KeyboardFrameChange::Move::Rising:
        moveTo(yNew, 0.25);
        // At y = h the picker lies just past this view's lower edge; moveToPanelOpen() brings it
        // back to h - 226.
        ui::Animator::animate(0.25, {ui::Change::frameTo(m_hotBarrageView, QRectF(0, h, w, kPanelHeight))});
        break;
    // In chat style a keyboard that ends at the screen's bottom gives y0 again for a 49-point bar.
    // In comment style the whole input goes one bar height lower, out of its resting place.
    case KeyboardFrameChange::Move::Leaving:
        if (keyBoardStyle() == ChatKeyBoardStyleChat)
            moveTo(yNew, 0.25);
        else if (keyBoardStyle() == ChatKeyBoardStyleComment)
            moveTo(y0 + kChatToolBarHeight, 0.25);
        break;
    case KeyboardFrameChange::Move::DroppingAtOnce:
        moveTo(yNew, 0.25);
        break;
    case KeyboardFrameChange::Move::None:
        break;
    }
}

// The lower edge stays put. If the bar grows from 49 to 65, the top rises by 16, a 275-point frame
// becomes 291 and the picker moves to 291 - 226 = 65. A frame change that leaves the height alone
// does nothing.
void ChatKeyBoard::toolBarFrameDidChange(const QRectF &oldFrame, const QRectF &newFrame) {
    const qreal d = newFrame.height() - oldFrame.height();
    if (d == 0)
        return;
    const QRectF f = frame();
    setFrame(QRectF(0, f.y() - d, f.width(), f.height() + d));
    ui::setFrame(m_hotBarrageView, QRectF(0, f.height() + d - kPanelHeight, f.width(), kPanelHeight));
}

void ChatKeyBoard::chatToolBarFaceBtnPressed(ChatToolBar *, bool selected, bool keyBoardState) {
    // While typing, the keyboard's going down opens the panel instead.
    if (selected && !keyBoardState)
        moveToPanelOpen(0.25, 0, true);
}

void ChatKeyBoard::chatToolBarMoreBtnPressed(ChatToolBar *, bool selected, bool keyBoardState) {
    if (selected && !keyBoardState)
        moveToPanelOpen(0.25, 0, false);
}

void ChatKeyBoard::chatToolBarGiftBtnPressed(ChatToolBar *, bool, bool) {
    m_chatToolBar->prepareForEndComment();
    // Restores the original height as well as the position, at once and after the bar has ended
    // its input. The delegate is asked for the gift panel only then.
    setFrame(m_keyboardInitialFrame);
    if (delegate())
        delegate()->chatKeyBoardShouldShowGiftPanel(this);
}

void ChatKeyBoard::chatToolBarSendBtnPressed(ChatToolBar *, bool, bool) {
    m_chatToolBar->prepareForEndComment();
    setFrame(m_keyboardInitialFrame);
}

void ChatKeyBoard::chatToolBarVoiceBtnPressed(ChatToolBar *, bool selected, bool keyBoardState) {
    // Keeps the bar's lower edge at its resting level: a 49-point bar stands at y0, a 65-point one
    // at y0 - 16.
    if (selected && !keyBoardState)
        moveTo(m_keyboardInitialFrame.y() + kChatToolBarHeight - ui::frame(m_chatToolBar).height(), 0.25);
}

void ChatKeyBoard::chatToolBarSwitchToolBarBtnPressed(ChatToolBar *, bool keyBoardState) {
    const qreal y0 = m_keyboardInitialFrame.y();
    // The bar is sent one bar height down and then back; y0 is the last target either way. With
    // the keyboard up both moves apply without animation.
    moveTo(y0 + kChatToolBarHeight, keyBoardState ? 0 : 0.25);
    moveTo(y0, keyBoardState ? 0 : 0.25);
}

void ChatKeyBoard::keyboardDown() {
    if (!requireStyle(ChatKeyBoardStyleChat, kCommentReasonDown))
        return;
    if (isTyping()) {
        // The keyboard's going down brings this one to rest.
        ui::resignFirstResponder(m_chatToolBar->textView());
        return;
    }
    // Not typing means a panel may be open, so the frame drops until only the bar, at its present
    // height, is above the resting lower edge.
    moveTo(m_keyboardInitialFrame.y() + kChatToolBarHeight - ui::frame(m_chatToolBar).height(), 0.25);
}

void ChatKeyBoard::chatKeyBoardWillShowLogin(ChatToolBar *) {
    // Raised before the sheet is shown, because keyboardWillChangeFrame() checks it and the
    // sheet's fields may move the keyboard straight away.
    RoomScreenState::shared().setLoginPanelUp(true);
    ui::ViewController *root = AppDelegate::instance().appRootViewController();
    ZVLoginPanelViewController::showOnViewController(root);
    // The room's views go onto the root controller's view, under the sheet.
    if (root && m_transferToView)
        m_transferToView(root->view());
}
