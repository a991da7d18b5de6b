#include "interaction/keyboard/LandscapeChatKeyBoard.h"

LandscapeChatKeyBoard::LandscapeChatKeyBoard(const QRectF &frame, QWidget *parent)
    : ui::View(frame, parent), m_toolBar(new ui::View(this)) {
    m_toolBar->setBackgroundColor(QColor(0, 0, 0, 110));
}

void LandscapeChatKeyBoard::resetFrame(const QRectF &frame) {
    setFrame(frame);
    setNeedsLayout();
}

void LandscapeChatKeyBoard::setBtnLeft(QWidget *button) {
    m_btnLeft = button;
    if (button)
        ui::addSubview(m_toolBar, button);
    setNeedsLayout();
}

void LandscapeChatKeyBoard::setBtnRight(QWidget *button) {
    m_btnRight = button;
    if (button)
        ui::addSubview(m_toolBar, button);
    setNeedsLayout();
}

void LandscapeChatKeyBoard::keyboardDown() {
    m_isShowPanel = false;
}

void LandscapeChatKeyBoard::layoutSubviews() {
    const qreal w = bounds().width();
    ui::setFrame(m_toolBar, QRectF(0, 0, w, kChatToolBarHeight));
    if (m_btnLeft && m_btnLeft->parentWidget() == m_toolBar)
        ui::setFrame(m_btnLeft, QRectF(5, 2.5, 44, 44));
    if (m_btnRight && m_btnRight->parentWidget() == m_toolBar)
        ui::setFrame(m_btnRight, QRectF(w - 49, 2.5, 44, 44));
}
