/*
 * Builds a carousel page from stacked layers: a stretched backdrop, its dark blur, the picture
 * itself and a title strip. Setting a picture feeds the layers together, and setting none clears
 * the backdrop and returns to the placeholder, so a reused page keeps nothing of its last picture.
 * Layout gives the three picture layers the full bounds.
 */
#include "discovery/CYCollectionViewCell.h"

#include "app/AppResources.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

// The order of creation is the stacking order, from the backdrop up to the title, so moving a line
// here changes what covers what.
CYCollectionViewCell::CYCollectionViewCell() {
    initAppResources();
    m_bgImageView = new ui::ImageView(contentView());
    m_bgImageView->setContentMode(ui::ContentMode::ScaleToFill);
    m_blurView = new ui::BlurView(ui::BlurStyle::Dark, contentView());
    m_imageView = new ui::ImageView(contentView());
    m_imageView->setImage(ui::imageNamed(QStringLiteral("default_bg_l")));
    m_imageView->setContentMode(ui::ContentMode::Center);
    m_titleLabel = new ui::Label(contentView());
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setPixelFont(14);
    m_titleLabel->setBackgroundColor(QColor(0, 0, 0, 128));
    m_titleLabel->setTruncatesTail(true);
    m_titleLabel->hide();
}

void CYCollectionViewCell::setImg(const QPixmap &picture) {
    if (picture.isNull()) {
        m_imageView->setImage(ui::imageNamed(QStringLiteral("default_bg_l")));
        m_imageView->setContentMode(ui::ContentMode::Center);
        m_bgImageView->setImage({});
        m_blurView->setImage(QImage());
        return;
    }
    m_imageView->setImage(picture);
    m_imageView->setContentMode(ui::ContentMode::AspectFit);
    // The blur of an opaque picture, once made, covers the page whole: the stretched picture under
    // it would not show, and would only keep a copy scaled to the page's size.
    m_bgImageView->setImage(picture.hasAlphaChannel() ? picture : QPixmap());
    m_blurView->setImage(picture);
}

// The three spaces indent the text within its strip; title() still returns the plain string. An
// empty title hides the label, whose dark background would otherwise show as a bare bar.
void CYCollectionViewCell::setTitle(const QString &title) {
    m_title = title;
    m_titleLabel->setText(QStringLiteral("   %1").arg(title));
    m_titleLabel->setHidden(title.isEmpty());
}

void CYCollectionViewCell::setTitleLabelTextColor(const QColor &c) {
    m_titleLabel->setTextColor(c);
}

void CYCollectionViewCell::setTitleLabelTextFont(const QFont &f) {
    m_titleLabel->setFont(f);
}

void CYCollectionViewCell::setTitleLabelBackgroundColor(const QColor &c) {
    m_titleLabel->setBackgroundColor(c);
}

void CYCollectionViewCell::setTitleLabelHeight(qreal h) {
    m_titleLabelHeight = h;
    // The height is used only in layoutSubviews, so a new one needs a layout pass to show.
    setNeedsLayout();
}

void CYCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = bounds();
    ui::setFrame(m_bgImageView, b);
    ui::setFrame(m_blurView, b);
    ui::setFrame(m_imageView, b);
    // The strip hugs the bottom: on a page 225 high with the default height of 30 it starts at y =
    // 195.
    ui::setFrame(m_titleLabel, QRectF(0, b.height() - m_titleLabelHeight, b.width(), m_titleLabelHeight));
}
