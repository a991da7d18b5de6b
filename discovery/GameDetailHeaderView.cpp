/*
 * Shows one game's picture, name, description and download button. `setItem` fills the views and
 * decides which are hidden, while `layoutSubviews` gives them fixed places, so hiding the button
 * moves nothing else. Taps on the button are left to whoever reaches it through `downBtn`.
 */
#include "discovery/GameDetailHeaderView.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <QUrl>

GameDetailHeaderView::GameDetailHeaderView(QWidget *parent) : ui::CollectionReusableView(parent) {
    m_imgView = new ui::ImageView(this);
    m_imgView->setCornerRadius(12);
    m_imgView->setBorder(Qt::white, 1);
    m_imgView->setContentMode(ui::ContentMode::AspectFill);
    m_nameLabel = new ui::Label(this);
    m_nameLabel->setPixelFont(17, true);
    m_nameLabel->setTextColor(Qt::white);
    m_detailLabel = new ui::Label(this);
    m_detailLabel->setPixelFont(12);
    m_detailLabel->setTextColor(QColor(200, 200, 200));
    m_detailLabel->setWordWrap(true);
    m_detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_downBtn = new ui::Button(this);
    m_downBtn->setTitle(QStringLiteral("下载"));
    m_downBtn->setTitleColor(Qt::white);
    m_downBtn->setPixelFont(14);
    m_downBtn->setBackgroundColor(QColor(246, 146, 0));
}

// The height is the 90 point picture with 18 points above and below; change it together with the
// frames in `layoutSubviews`.
QSizeF GameDetailHeaderView::headerSize(double screenWidth) {
    return {screenWidth, 126};
}

// A null item empties both texts and hides the picture and the button, so nothing of an earlier
// game remains. An address of four characters or fewer counts as none: "http" hides the button.
void GameDetailHeaderView::setItem(const std::shared_ptr<GameItem> &item) {
    m_item = item;
    m_imgView->setHidden(!item);
    ImageLoader::shared().setImage(m_imgView, QUrl(item ? item->img() : QString()),
                                   ui::imageNamed(QStringLiteral("room_livehost_like")));
    m_nameLabel->setText(item ? item->game_name() : QString());
    m_detailLabel->setText(item ? item->game_info() : QString());
    // Shown again for a later record that has an address, so a game opened from a room (which
    // carries none) gets its button once the server's record arrives.
    m_downBtn->setHidden(!item || item->down_url().size() <= 4);
}

void GameDetailHeaderView::layoutSubviews() {
    const QRectF b = bounds();
    ui::setFrame(m_imgView, QRectF(15, 18, 90, 90));
    // At a width of 375 the text column is 240 wide. The name stops at 280, 10 points before the
    // button at 290, and the description below runs the full 240 and ends level with the picture
    // at 108.
    const qreal x = 120, w = b.width() - x - 15;
    ui::setFrame(m_nameLabel, QRectF(x, 18, w - 80, 24));
    ui::setFrame(m_downBtn, QRectF(b.width() - 15 - 70, 16, 70, 28));
    m_downBtn->setCornerRadius(14);
    ui::setFrame(m_detailLabel, QRectF(x, 50, w, 58));
}
