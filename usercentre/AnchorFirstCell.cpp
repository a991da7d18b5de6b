/*
 * Lays out a text row that wraps over as many lines as it needs, beside a button that opens the
 * anchor's room. The setItem of either subclass works out the text and the button flags and hands
 * them to showText, which keeps the record for a later click. Measuring and layout both go through
 * textWidth, so the height a row reports fits the width its text is drawn with.
 */
#include "usercentre/AnchorFirstCell.h"

#include "app/session/AnchorItem.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "room/ZVLivingRoomViewController.h"
#include "usercentre/ZVFollowButton.h"

namespace {
constexpr qreal kMargin = 15;
constexpr qreal kButtonWidth = 64;
constexpr qreal kButtonHeight = 28;
} // namespace

AnchorTextCell::AnchorTextCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    setBackgroundColor(Qt::white);
    m_contentLabel = new ui::Label(contentView());
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setPixelFont(14);
    m_contentLabel->setTextColor(QColor(51, 51, 51));
    m_liveBtn = new ui::Button(contentView());
    m_liveBtn->setTitle(QStringLiteral("看直播"));
    m_liveBtn->setPixelFont(13);
    m_liveBtn->setTitleColor(Qt::white);
    m_liveBtn->setBackgroundColor(ZVFollowButton::kFollowColor);
    m_liveBtn->setCornerRadius(kButtonHeight / 2);
    connect(m_liveBtn, &ui::Button::touchUpInside, this, &AnchorTextCell::liveBtnClick);
}

// The button takes its own width plus a gap of 10 from the text. In a cell 375 wide that leaves
// 375 - 30 - 74 = 271 with the button and 345 without.
qreal AnchorTextCell::textWidth(qreal cellWidth) const {
    const bool button = m_liveBtn && !m_liveBtn->isHidden();
    return cellWidth - 2 * kMargin - (button ? kButtonWidth + 10 : 0);
}

// A short text never makes the row lower than the button plus margins: 28 + 30 = 58.
QSizeF AnchorTextCell::sizeThatFits(const QSizeF &size) const {
    const qreal text = m_contentLabel->sizeThatFits(QSizeF(textWidth(size.width()), 0)).height();
    return QSizeF(size.width(), qMax(text, kButtonHeight) + 2 * kMargin);
}

void AnchorTextCell::layoutSubviews() {
    const qreal w = width();
    const qreal textHeight = m_contentLabel->sizeThatFits(QSizeF(textWidth(w), 0)).height();
    ui::setFrame(m_contentLabel, QRectF(kMargin, kMargin, textWidth(w), textHeight));
    if (m_liveBtn)
        m_liveBtn->setGeometry(
            QRectF(w - kMargin - kButtonWidth, (height() - kButtonHeight) / 2, kButtonWidth, kButtonHeight)
                .toRect());
}

void AnchorTextCell::showText(const std::shared_ptr<AnchorItem> &item, const QString &text, bool keepButton,
                              bool hideButton) {
    m_item = item;
    m_contentLabel->setText(text);
    // Shown only where the record wants it, so that the page shows at most one live button; a
    // reused cell shows it again for a record that wants it.
    m_liveBtn->setHidden(!keepButton || hideButton);
    setNeedsLayout();
}

void AnchorTextCell::liveBtnClick() {
    if (m_item && !m_item->room_id().isEmpty())
        ZVLivingRoomViewController::presentRoom(m_item->room_id(), m_item->nick_name());
}

// Status 0 hides the button even when the record counts as living.
void AnchorFirstCell::setItem(const std::shared_ptr<AnchorItem> &item) {
    showText(item, item ? item->room_detail() : QString(), item && item->isLiving(),
             !item || item->vdo_status() == 0);
}

// The button stays here only for a living anchor without a room description, when the other row
// has no text.
void AnchorSecondCell::setItem(const std::shared_ptr<AnchorItem> &item) {
    const QString detail = item ? item->detail() : QString();
    const bool keep = item && item->isLiving() && item->room_detail().isEmpty();
    showText(item, detail.isEmpty() ? kEmptyDetail : detail, keep, !keep);
}
