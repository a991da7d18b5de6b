/*
 * Joins the player's overlay to the landscape keyboard without owning either. Calls from the
 * overlay go down to the keyboard, and the keyboard's delegate calls go up to the overlay, losing
 * the keyboard argument on the way. Both ends are held by QPointer, so either may be destroyed
 * first and the calls to it then do nothing.
 */
#include "interaction/keyboard/LandscapePlayerChatBar.h"

#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "platform/ui/system/Window.h"
#include "player/QVPlayerControlView.h"

LandscapePlayerChatBar::LandscapePlayerChatBar(QVPlayerControlView *overlay) : m_overlay(overlay) {
    const QRectF screen = ui::Screen::mainScreen().bounds();
    // Width and height are swapped because the bounds are taken as upright: a 375 by 667 screen
    // gives a keyboard at y = 326, 667 wide. It starts without a parent, so the overlay has to put
    // view() into its own tree, which then deletes it.
    m_keyboard =
        new LandscapeChatKeyBoard(QRectF(0, screen.width() - LandscapeChatKeyBoard::kChatToolBarHeight,
                                         screen.height(), LandscapeChatKeyBoard::kChatKeyBoardHeight));
    ui::setAutoresizingMask(m_keyboard, ui::FlexibleWidth);
    m_keyboard->setDelegate(this);
    m_keyboard->setDataSource(this);
}

LandscapePlayerChatBar::~LandscapePlayerChatBar() {
    // The keyboard belongs to the overlay's view tree; it hears nothing more from here.
    if (m_keyboard) {
        m_keyboard->setDelegate(nullptr);
        m_keyboard->setDataSource(nullptr);
    }
}

void LandscapePlayerChatBar::installPlayerHooks() {
    // Replaces the shared factory, so it affects only the bars made through it afterwards; each
    // caller owns the bar it receives.
    QVPlayerHooks::shared().makeChatBar = [](QVPlayerControlView *overlay) {
        return std::make_unique<LandscapePlayerChatBar>(overlay);
    };
}

// Null once the keyboard has been destroyed with its view tree.
QWidget *LandscapePlayerChatBar::view() const {
    return m_keyboard;
}

qreal LandscapePlayerChatBar::toolBarHeight() const {
    return LandscapeChatKeyBoard::kChatToolBarHeight;
}

qreal LandscapePlayerChatBar::keyBoardHeight() const {
    return LandscapeChatKeyBoard::kChatKeyBoardHeight;
}

void LandscapePlayerChatBar::resetFrame(const QRectF &frame) {
    if (m_keyboard)
        m_keyboard->resetFrame(frame);
}

void LandscapePlayerChatBar::layoutIfNeeded() {
    if (m_keyboard)
        m_keyboard->layoutIfNeeded();
}

void LandscapePlayerChatBar::setBtnLeft(QWidget *button) {
    if (m_keyboard)
        m_keyboard->setBtnLeft(button);
}

void LandscapePlayerChatBar::setBtnRight(QWidget *button) {
    if (m_keyboard)
        m_keyboard->setBtnRight(button);
}

bool LandscapePlayerChatBar::isShowPanel() const {
    return m_keyboard && m_keyboard->isShowPanel();
}

void LandscapePlayerChatBar::keyboardDown() {
    if (m_keyboard)
        m_keyboard->keyboardDown();
}

void LandscapePlayerChatBar::chatKeyBoardTextViewDidBeginEditing(RFTextView *textView) {
    if (m_overlay)
        m_overlay->chatKeyBoardTextViewDidBeginEditing(textView);
}

void LandscapePlayerChatBar::chatKeyBoardFaceBtnPressed(ChatKeyBoardBase *, bool selected) {
    if (m_overlay)
        m_overlay->chatKeyBoardFaceBtnPressed(selected);
}

void LandscapePlayerChatBar::chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                                           const std::function<void()> &success,
                                                           const std::function<void()> &error) {
    // The callbacks are handed on untouched; with the overlay gone, neither is called.
    if (m_overlay)
        m_overlay->chatKeyBoardSendCustonMessage(message, success, error);
}

void LandscapePlayerChatBar::chatKeyBoardWillShowLogin(ChatKeyBoardBase *) {
    if (m_overlay)
        m_overlay->chatKeyBoardWillShowLogin();
}
