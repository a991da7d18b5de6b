#pragma once

#include "interaction/keyboard/ChatKeyBoardBase.h"

#include <QPointer>

// The chat input over the full-screen player (landscape and full-screen portrait): 234 points
// tall, the full-screen chat bar (49) over the phrase picker in its three-row form (185). The
// player's control overlay makes it, is its delegate and data source, and lends it two of its
// buttons: the play button shown at the left end of the bar and the barrage button at the right
// end. The keyboard only places them and hands them back when it goes; it never deletes them.
// At rest the bar sits between the two over a clear strip and the keyboard is W0 wide and
// centred; while the panel or the on-screen keyboard is up (isShowPanel) the buttons move off
// the screen and the bar spans the screen's width over a black strip.
class LandscapeChatKeyBoard : public ChatKeyBoardBase {
    Q_OBJECT
public:
    static constexpr qreal kPanelHeight = 185;
    static constexpr qreal kChatKeyBoardHeight = 234; // bar and panel
    static constexpr qreal kBorrowedButtonWidth = 44;

    explicit LandscapeChatKeyBoard(const QRectF &frame, QWidget *parent = nullptr);
    ~LandscapeChatKeyBoard() override;

    // The overlay's frame for the keyboard, on each of its layout passes and turns; ignored
    // while the panel is open, so that those passes never pull an open keyboard back.
    void resetFrame(const QRectF &frame);
    void setBtnLeft(QWidget *button);
    void setBtnRight(QWidget *button);
    QWidget *btnLeft() const { return m_btnLeft; }
    QWidget *btnRight() const { return m_btnRight; }
    QWidget *chatToolBarBackView() const { return m_chatToolBarBackView; }

    bool isShowPanel() const { return m_isShowPanel; }
    void showPanel();
    void hiddenPanel();
    void initUI();
    void updateChatToolBarWidth();

    void setDataSource(ChatKeyBoardDataSource *dataSource) override;
    void keyboardUp() override;
    void keyboardDown() override;

protected:
    void layoutSubviews() override;
    void keyboardWillChangeFrame(const KeyboardFrameChange &change) override;
    void toolBarFrameDidChange(const QRectF &oldFrame, const QRectF &newFrame) override;
    void didSlectedTextColor(const std::shared_ptr<ZVCustomMessageModel> &model) override;

    void chatToolBarFaceBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarMoreBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarSendBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatToolBarGiftBtnPressed(ChatToolBar *bar, bool selected, bool keyBoardState) override;
    void chatKeyBoardWillShowLogin(ChatToolBar *bar) override;

private:
    void adoptButton(QWidget *button);
    void openPanel(double seconds, double delay, bool fullWidth, bool showPicker);

    ui::View *m_chatToolBarBackView = nullptr;
    QPointer<QWidget> m_btnLeft;
    QPointer<QWidget> m_btnRight;
    bool m_isShowPanel = false;
};
