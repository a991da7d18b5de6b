/*
 * Draws one barrage message as a rounded pill that fits its text. The text is measured when it is
 * set, so the font size has to be chosen before the text; a later font change leaves the pill at
 * its old size.
 */
#include "interaction/keyboard/KSBarrageItemView.h"

#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

KSBarrageItemView::KSBarrageItemView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    setBackgroundColor(QColor(0, 0, 0, 128));
    setCornerRadius(15);
    m_contentLabel = new ui::Label(this);
    ui::setFrame(m_contentLabel, QRectF(5, 6, 1, 30));
    m_contentLabel->setPixelFont(14);
    m_contentLabel->setTextColor(Qt::white);
    m_contentLabel->setNumberOfLines(1);
}

void KSBarrageItemView::KSBarrageItemViewsetDanmuFont(qreal size) {
    m_contentLabel->setPixelFont(size);
}

void KSBarrageItemView::KSBarrageItemViewsetDanmuAlpha(qreal alpha) {
    setAlpha(alpha);
}

void KSBarrageItemView::setAvatarWithImage(const QPixmap &, const QString &content) {
    // The pill has no avatar view, so the picture is not shown.
    m_contentLabel->setText(content);
    const QSizeF text = m_contentLabel->sizeThatFits(QSizeF(0, 0));
    QRectF label = ui::frame(m_contentLabel);
    label.setSize(text);
    ui::setFrame(m_contentLabel, label);
    // Only the size changes, so the pill keeps the position its owner gave it. A label measuring
    // 80 by 17 makes a pill of 90 by 27, with 5 points left on each side of the text.
    QRectF f = frame();
    f.setSize(QSizeF(text.width() + 10, text.height() + 10));
    setFrame(f);
}

void KSBarrageItemView::setAvatarWithImageString(const QString &imageName, const QString &content) {
    setAvatarWithImage(ui::imageNamed(imageName), content);
}
