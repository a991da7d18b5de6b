/*
 * Shows one game per row and passes its download address to the desktop on a click. setItem fills
 * the views and decides whether the download button shows; layoutSubviews then gives the texts the
 * width that is left. The two share m_descTrailing, the space kept free at the right of the texts.
 */
#include "usercentre/AnchorThirdCell.h"

#include "app/router/ZVWebAddress.h"
#include "app/util/ZVDesktopOpener.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/AnchorResources.h"
#include "usercentre/XXGameItem.h"
#include "usercentre/ZVFollowButton.h"

namespace {
constexpr qreal kButtonWidth = 60;
}

AnchorThirdCell::AnchorThirdCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    initAnchorResources();
    setBackgroundColor(Qt::white);
    m_gameIconImageView = new ui::ImageView(contentView());
    m_gameIconImageView->setCornerRadius(12);
    m_gameIconImageView->setContentMode(ui::ContentMode::AspectFill);
    m_gameNameLabel = new ui::Label(contentView());
    m_gameNameLabel->setPixelFont(15);
    m_gameNameLabel->setTextColor(QColor(51, 51, 51));
    m_gameDescLabel = new ui::Label(contentView());
    m_gameDescLabel->setPixelFont(12);
    m_gameDescLabel->setTextColor(QColor(153, 153, 153));
    m_downloadBtn = new ui::Button(contentView());
    m_downloadBtn->setTitle(QStringLiteral("下载"));
    m_downloadBtn->setPixelFont(13);
    m_downloadBtn->setTitleColor(ZVFollowButton::kFollowColor);
    connect(m_downloadBtn, &ui::Button::touchUpInside, this, &AnchorThirdCell::downBtnClick);
}

void AnchorThirdCell::layoutSubviews() {
    const qreal w = width(), h = height();
    m_gameIconImageView->setFrame(QRectF(15, (h - 48) / 2, 48, 48));
    m_downloadBtn->setGeometry(QRectF(w - 15 - kButtonWidth, (h - 30) / 2, kButtonWidth, 30).toRect());
    // Computed only while the button shows: in a cell 375 wide the button starts at 300, so 77 is
    // kept free and the texts get 375 - 75 - 77 = 223.
    if (!m_downloadBtn->isHidden())
        m_descTrailing = w - m_downloadBtn->x() + 2;
    ui::setFrame(m_gameNameLabel, QRectF(75, h / 2 - 22, w - 75 - m_descTrailing, 20));
    ui::setFrame(m_gameDescLabel, QRectF(75, h / 2 + 4, w - 75 - m_descTrailing, 18));
}

void AnchorThirdCell::setItem(const std::shared_ptr<XXGameItem> &item) {
    m_item = item;
    ImageLoader::shared().setImage(m_gameIconImageView, QUrl(item ? item->img() : QString()),
                                   ui::imageNamed(QStringLiteral("room_livehost_like")));
    m_gameNameLabel->setText(item ? item->game_name() : QString());
    m_gameDescLabel->setText(item ? item->info() : QString());
    // Only an empty address hides the button; whether it is a web address is checked at the click.
    const bool download = item && !item->ios_url().isEmpty();
    m_downloadBtn->setHidden(!download);
    // layoutSubviews leaves the value alone for a hidden button, so a reused cell would keep the
    // narrow texts of its last game without this reset.
    if (!download)
        m_descTrailing = 15;
    setNeedsLayout();
}

// Stops a load still running for the previous game, whose icon could otherwise arrive in a cell
// that already shows another.
void AnchorThirdCell::prepareForReuse() {
    ImageLoader::shared().cancelImage(m_gameIconImageView);
}

void AnchorThirdCell::downBtnClick() {
    // The address comes from the server: only web addresses go to the desktop.
    if (m_item && ZVWebAddress::isWebAddress(m_item->ios_url()))
        ZVDesktopOpener::open(QUrl(m_item->ios_url()));
}
