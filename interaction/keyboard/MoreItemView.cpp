/*
 * Stacks an icon button and a title in a fixed 60 by 80 points, whatever the size of the frame. A
 * press hands the view itself to itemViewAction, so the receiver can read its tag.
 */
#include "interaction/keyboard/MoreItemView.h"

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

MoreItemView::MoreItemView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    m_iconButton = new ui::Button(this);
    ui::setFrame(m_iconButton, QRectF(0, 0, 60, 60));
    connect(m_iconButton, &ui::Button::touchUpInside, this, [this] {
        // Looked up at each press, so the action may be set or replaced after construction;
        // calling an empty std::function would throw.
        if (itemViewAction)
            itemViewAction(this);
    });
    m_nameLabel = new ui::Label(this);
    ui::setFrame(m_nameLabel, QRectF(0, 60, 60, 20));
    m_nameLabel->setTextAlignment(Qt::AlignCenter);
    m_nameLabel->setTextColor(Qt::black);
    m_nameLabel->setPixelFont(13);
}

void MoreItemView::updateViewWithItem(const MoreItem &item) {
    // An empty name gives no image; the title shows all the same.
    m_iconButton->setImage(ui::imageNamed(item.itemPicName()), ui::ControlState::Normal);
    m_iconButton->setImage(ui::imageNamed(item.itemHighlightPicName()), ui::ControlState::Highlighted);
    m_nameLabel->setText(item.itemName());
}
