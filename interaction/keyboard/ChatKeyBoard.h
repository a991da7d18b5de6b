#pragma once

#include "interaction/keyboard/ChatKeyBoardBase.h"

#include <functional>

// The live room's portrait chat input: 275 points tall, the chat bar (49, room style) over the
// 226-point phrase picker that hangs below the screen's edge at rest. It rides on the on-screen
// keyboard while the user types, lifts the picker when "弹" is pressed, grows upwards with the
// bar, and hands each composed line to its delegate. Positions of its top edge (y0 is the top
// of the frame it was made with, H its height):
//   rest y0 · typing: keyboard top - (H - 226) - bottom offset · panel open y0 + 49 - H ·
//   closed by keyboardDown y0 + 49 - bar height · hidden (comment style) y0 + 49.
//
// The room screen makes it with keyBoard(), sets itself as delegate and data source, adds it to
// its view, calls keyboardDown() on a tap on its chat list and sends the lines it is handed
// through the room model. For the login sheet it sets setTransferToView() to move the room's
// views onto the root controller's view (the room presenter's transferToView).
class ChatKeyBoard : public ChatKeyBoardBase {
    Q_OBJECT
public:
    static constexpr qreal kPanelHeight = 226;
    static constexpr qreal kChatKeyBoardHeight = 275;

    // (0, screen height - 49, screen width, 275).
    static ChatKeyBoard *keyBoard(QWidget *parent = nullptr);
    // Without a translucent navigation bar the keyboard stands 64 points higher.
    static ChatKeyBoard *keyBoardWithNavgationBarTranslucent(bool translucent, QWidget *parent = nullptr);
    static ChatKeyBoard *keyBoardWithParentViewBounds(const QRectF &bounds, QWidget *parent = nullptr);
    explicit ChatKeyBoard(const QRectF &frame, QWidget *parent = nullptr);

    bool translucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    void keyboardDown() override;

    // How the room's views move onto the controller that the login sheet is presented on.
    void setTransferToView(std::function<void(QWidget *view)> transfer) {
        m_transferToView = std::move(transfer);
    }

protected:
    void keyboardWillChangeFrame(const KeyboardFrameChange &change) override;
    void toolBarFrameDidChange(const QRectF &oldFrame, const QRectF &newFrame) override;

    void chatToolBarFaceBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarMoreBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarGiftBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarSendBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarVoiceBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarSwitchToolBarBtnPressed(ChatToolBar *bar, bool keyBoardState) override;
    void chatKeyBoardWillShowLogin(ChatToolBar *bar) override;

private:
    qreal bottomOffset() const;
    void moveToPanelOpen(double seconds, double delay, bool showPicker);
    void moveTo(qreal y, double seconds);

    bool m_translucent = true;
    std::function<void(QWidget *view)> m_transferToView;
};
