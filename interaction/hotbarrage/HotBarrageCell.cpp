/*
 * Stacks a stretched background, a centred caption and a button, all filling the cell; the button
 * turns clicks into tapped.
 */
#include "interaction/hotbarrage/HotBarrageCell.h"

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"

HotBarrageCell::HotBarrageCell(QWidget *parent) : ui::View(parent) {
    m_bottomImageView = new ui::ImageView(ui::imageNamed(QStringLiteral("room_caidan_at_cancel")), this);
    m_bottomImageView->setCapInsets(QMargins(20, 12, 20, 12));
    m_captionLabel = new ui::Label(this);
    m_captionLabel->setPixelFont(kFontSize);
    m_captionLabel->setTextColor(QColor(255, 140, 0));
    m_captionLabel->setTextAlignment(Qt::AlignCenter);
    m_tapArea = new ui::Button(this);
    // The item is read at the moment of the click, so a later setItem takes effect without
    // connecting again.
    connect(m_tapArea, &ui::Button::touchUpInside, this, [this] { emit tapped(m_item); });
}

void HotBarrageCell::layoutSubviews() {
    ui::setFrame(m_bottomImageView, bounds());
    ui::setFrame(m_captionLabel, bounds());
    ui::setFrame(m_tapArea, bounds());
}
