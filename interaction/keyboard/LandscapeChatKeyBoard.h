#pragma once

#include "platform/ui/View.h"

#include <QPointer>

// The chat bar of the full-screen player: a 49-point bar on the bottom edge whose panel (185
// points) hangs below the screen until raised. For now it holds the player's play/pause
// button at its left end and the barrage toggle at its right end; the text input, faces and
// panels come with the keyboards.
class LandscapeChatKeyBoard : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kChatToolBarHeight = 49;
    static constexpr qreal kChatKeyBoardHeight = 234; // bar and panel

    explicit LandscapeChatKeyBoard(const QRectF &frame, QWidget *parent = nullptr);

    void resetFrame(const QRectF &frame);
    void setBtnLeft(QWidget *button);
    void setBtnRight(QWidget *button);
    QWidget *btnLeft() const { return m_btnLeft; }
    QWidget *btnRight() const { return m_btnRight; }

    // A panel or the keyboard is open (never, until the input arrives).
    bool isShowPanel() const { return m_isShowPanel; }
    void keyboardDown();

protected:
    void layoutSubviews() override;

private:
    ui::View *m_toolBar;
    QPointer<QWidget> m_btnLeft;
    QPointer<QWidget> m_btnRight;
    bool m_isShowPanel = false;
};
