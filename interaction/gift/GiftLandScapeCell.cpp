/*
 * Adds a top hairline to the inherited gift cell and places it after the base layout.
 */
#include "interaction/gift/GiftLandScapeCell.h"

GiftLandScapeCell::GiftLandScapeCell(QWidget *parent)
    : GiftPortraitCell(parent), m_lineTop(hairline(contentView())) {}

void GiftLandScapeCell::layoutSubviews() {
    GiftPortraitCell::layoutSubviews();
    const QRectF b = bounds();
    ui::setFrame(m_lineTop, QRectF(0, 0, b.width() - 0.5, 0.5));
}
