// The home screen's two picture ads. Both put whatever picture arrives into their view, fitted
// whole, so a download that fails leaves the ad empty.
#include "discovery/AdLongCollectionCell.h"
#include "discovery/AdShortCollectionCell.h"

#include "app/AppResources.h"
#include "app/net/IdsFeedItem.h"
#include "discovery/CellPicture.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

namespace {

// The fill mode set here lasts only until showAdPicture, which switches to Center for the
// placeholder and to AspectFit for the picture.
ui::ImageView *makeAdPicture(QWidget *parent) {
    initAppResources();
    auto *icon = new ui::ImageView(parent);
    icon->setContentMode(ui::ContentMode::AspectFill);
    icon->setCornerRadius(6);
    return icon;
}

// Sets the placeholder before the load starts, so a reused cell drops its previous ad at once. The
// mode goes back to Center each time because an earlier picture may have left it at AspectFit. A
// null model loads with an empty address.
void showAdPicture(ui::ImageView *icon, const std::shared_ptr<IdsFeedItem> &model,
                   const QString &placeholderName) {
    const QPixmap placeholder = ui::imageNamed(placeholderName);
    icon->setImage(placeholder);
    icon->setContentMode(ui::ContentMode::Center);
    loadCellPicture(icon, model ? model->img() : QString(), placeholder, [icon](const QPixmap &picture) {
        icon->setContentMode(ui::ContentMode::AspectFit);
        icon->setImage(picture);
    });
}

} // namespace

AdLongCollectionCell::AdLongCollectionCell() {
    m_icon = makeAdPicture(contentView());
    m_icon->setBackgroundColor(Qt::transparent);
    // Created after the picture so that it is stacked above it.
    m_cancleBtn = new ui::Button(contentView());
    m_cancleBtn->setBackgroundImage(ui::imageNamed(QStringLiteral("Home_Ad_close")));
}

void AdLongCollectionCell::setModel(const std::shared_ptr<IdsFeedItem> &model) {
    m_model = model;
    m_icon->setBackgroundColor(Qt::transparent);
    showAdPicture(m_icon, model, QStringLiteral("default_bg_l"));
}

// Touches no constraints: it only has the layout brought up to date now instead of later.
void AdLongCollectionCell::updateConstraintsIfNeeded() {
    layoutIfNeeded();
}

void AdLongCollectionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = contentView()->rect();
    ui::setFrame(m_icon, b);
    // The mark keeps its natural size, flush right and centred in height: a 20 by 20 mark in an ad
    // of 300 by 80 lands at (280, 30).
    const QSizeF mark = m_cancleBtn->sizeThatFits();
    ui::setFrame(m_cancleBtn, QRectF(b.right() - mark.width(), (b.height() - mark.height()) / 2, mark.width(),
                                     mark.height()));
}

AdShortCollectionCell::AdShortCollectionCell() {
    m_icon = makeAdPicture(contentView());
}

void AdShortCollectionCell::setModel(const std::shared_ptr<IdsFeedItem> &model) {
    m_model = model;
    showAdPicture(m_icon, model, QStringLiteral("default_bg_s"));
}

// The picture fills the whole content area, so the ad's size is the cell's size.
void AdShortCollectionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    ui::setFrame(m_icon, contentView()->rect());
}
