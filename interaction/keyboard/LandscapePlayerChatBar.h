#pragma once

#include "interaction/keyboard/ChatKeyBoardDelegate.h"
#include "interaction/keyboard/ChatKeyBoardStandardSource.h"
#include "player/QVPlayerHooks.h"

#include <QPointer>

class LandscapeChatKeyBoard;

// The landscape chat keyboard as the player's chat bar: it makes the keyboard at the size of the
// turned screen, is its delegate and data source, and passes what the keyboard tells on to the
// overlay that hosts it.
class LandscapePlayerChatBar : public QVPlayerChatBar,
                               public ChatKeyBoardDelegate,
                               public ChatKeyBoardStandardSource {
public:
    explicit LandscapePlayerChatBar(QVPlayerControlView *overlay);
    ~LandscapePlayerChatBar() override;

    // Makes the player's chat bars from now on. Called once at start-up.
    static void installPlayerHooks();

    QWidget *view() const override;
    qreal toolBarHeight() const override;
    qreal keyBoardHeight() const override;
    void resetFrame(const QRectF &frame) override;
    void layoutIfNeeded() override;
    void setBtnLeft(QWidget *button) override;
    void setBtnRight(QWidget *button) override;
    bool isShowPanel() const override;
    void keyboardDown() override;

    void chatKeyBoardTextViewDidBeginEditing(RFTextView *textView) override;
    void chatKeyBoardFaceBtnPressed(ChatKeyBoardBase *keyboard, bool selected) override;
    void chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                       const std::function<void()> &success,
                                       const std::function<void()> &error) override;
    void chatKeyBoardWillShowLogin(ChatKeyBoardBase *keyboard) override;

private:
    QPointer<QVPlayerControlView> m_overlay;
    QPointer<LandscapeChatKeyBoard> m_keyboard;
};
