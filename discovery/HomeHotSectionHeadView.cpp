/*
 * Draws a section header from a coloured mark, a title and a "more" button, all placed from the
 * current bounds.
 */
#include "discovery/HomeHotSectionHeadView.h"

#include "app/router/ZVJumpItemProtocol.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

HomeHotSectionHeadView::HomeHotSectionHeadView() {
    m_mark = new ui::View(this);
    m_mark->setBackgroundColor(QColor(255, 172, 50));
    m_titleLabel = new ui::Label(this);
    m_titleLabel->setPixelFont(16, true);
    m_titleLabel->setTextColor(QColor(51, 51, 51));
    m_titleLabel->setTruncatesTail(true);
    m_moreBtn = new ui::Button(this);
    m_moreBtn->setTitle(QStringLiteral("更多 >"));
    m_moreBtn->setTitleColor(QColor(153, 153, 153));
    m_moreBtn->setPixelFont(13);
}

void HomeHotSectionHeadView::setItem(const ZVJumpItemProtocol &item) {
    m_titleLabel->setText(item.jumpTitle());
    // Set both ways on each call, because a reused header may still have the button hidden from a
    // section without a jump type.
    m_moreBtn->setHidden(item.jump_type().isEmpty());
}

void HomeHotSectionHeadView::layoutSubviews() {
    const QRectF b = bounds();
    ui::setFrame(m_mark, QRectF(10, (b.height() - 16) / 2, 3, 16));
    ui::setFrame(m_moreBtn, QRectF(b.width() - 70, 0, 60, b.height()));
    // Stops short of the button: at a width of 375 the title ends at 295 and the button starts at
    // 305. The space is kept even while the button is hidden.
    ui::setFrame(m_titleLabel, QRectF(20, 0, b.width() - 100, b.height()));
}
