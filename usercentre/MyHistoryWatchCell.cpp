/*
 * Lays out a picture on the left with three lines of text beside it. The record is kept for
 * model() alone; the texts and picture set with it are constants.
 */
#include "usercentre/MyHistoryWatchCell.h"

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

MyHistoryWatchCell::MyHistoryWatchCell() {
    contentView()->setBackgroundColor(Qt::white);
    m_livingIcon = new ui::ImageView(contentView());
    m_livingIcon->setContentMode(ui::ContentMode::AspectFill);
    m_captionLabel = new ui::Label(contentView());
    m_captionLabel->setPixelFont(15);
    m_anchorLabel = new ui::Label(contentView());
    m_anchorLabel->setPixelFont(13);
    m_anchorLabel->setTextColor(QColor(102, 102, 102));
    m_timeLabel = new ui::Label(contentView());
    m_timeLabel->setPixelFont(12);
    m_timeLabel->setTextColor(QColor(153, 153, 153));
}

void MyHistoryWatchCell::setModel(const std::shared_ptr<IdsFeedItem> &model) {
    m_model = model;
    m_livingIcon->setImage(ui::imageNamed(QStringLiteral("default_bg_s")));
    m_captionLabel->setText(QStringLiteral("周末开黑，一起上分"));
    m_anchorLabel->setText(QStringLiteral("凌霜"));
    m_timeLabel->setText(QStringLiteral("1小时前"));
}

void MyHistoryWatchCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = bounds();
    // The picture spans 10 to 122, so text at 132 leaves a gap of 10. Taking 142 off the width
    // keeps 10 free on the right: 233 points of text in a row 375 wide.
    m_livingIcon->setFrame(QRectF(10, 10, 112, b.height() - 20));
    ui::setFrame(m_captionLabel, QRectF(132, 12, b.width() - 142, 20));
    ui::setFrame(m_anchorLabel, QRectF(132, 38, b.width() - 142, 18));
    // Placed from the bottom edge, so it stays 12 points above it whatever the height.
    ui::setFrame(m_timeLabel, QRectF(132, b.height() - 28, b.width() - 142, 16));
}
