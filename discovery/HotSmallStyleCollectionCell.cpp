/*
 * Builds, fills and lays out the small room cell. The constructor stacks the views once, and
 * clearData brings them to the placeholder state, both there and on reuse. setItem empties the
 * pictures, starts the load and writes the lines that smallRoomCellText worked out; pictureArrived
 * later hands the loaded picture to the front view, the stretched copy and the blur.
 * layoutSubviews measures the texts, so new text has to be followed by a layout pass.
 */
#include "discovery/HotSmallStyleCollectionCell.h"

#include "app/AppResources.h"
#include "app/net/IdsFeedItem.h"
#include "discovery/CellPicture.h"
#include "discovery/RoomCellText.h"
#include "discovery/ScreenWidth.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/Clipping.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

namespace {
constexpr qreal kCornerRadius = 8;
constexpr qreal kFootHeight = 20; // the shaded strip along the picture's foot
} // namespace

HotSmallStyleCollectionCell::HotSmallStyleCollectionCell() {
    initAppResources();
    View *content = contentView();
    content->setBackgroundColor(Qt::white);
    ui::setClipsToBounds(this, kCornerRadius);
    // Siblings created later lie on top, so the order of creation is the stacking: stretched copy,
    // blur, front picture, foot shade, foot icons and lines, then title and tag.
    m_bgImgView = new ui::ImageView(content);
    m_bgImgView->setContentMode(ui::ContentMode::ScaleToFill);
    m_effectView = new ui::BlurView(ui::BlurStyle::Dark, content);
    m_icon = new ui::ImageView(content);
    m_footShade = new ui::View(content);
    m_footShade->setBackgroundColor(QColor(0, 0, 0, 90));
    m_indicateIcon1 = new ui::ImageView(ui::imageNamed(QStringLiteral("Home_list_anchor_s")), content);
    m_indicateIcon1->setContentMode(ui::ContentMode::Center);
    m_indicateIcon2 = new ui::ImageView(content);
    m_indicateIcon2->setContentMode(ui::ContentMode::Center);
    const auto footLabel = [content] {
        auto *l = new ui::Label(content);
        l->setPixelFont(11);
        l->setTextColor(Qt::white);
        l->setTruncatesTail(true);
        return l;
    };
    m_title1 = footLabel();
    m_title2 = footLabel();
    m_title2->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_title = new ui::Label(content);
    m_title->setPixelFont(13);
    m_title->setTextColor(QColor(51, 51, 51));
    m_title->setTruncatesTail(true);
    m_tagBgView = new ui::View(content);
    m_tagBgView->setCornerRadius(3);
    // A child of the tag's background, so hiding the background hides the text too, and its frame
    // is relative to that view.
    m_tagLable = new ui::Label(m_tagBgView);
    m_tagLable->setPixelFont(10);
    m_tagLable->setTextColor(Qt::white);
    m_tagLable->setTextAlignment(Qt::AlignCenter);
    clearData();
}

QSizeF HotSmallStyleCollectionCell::cellSize(qreal screenWidth) {
    // On a 390 point screen w is 180, the picture 101.25 high and the cell 135.25. layoutSubviews
    // repeats the 9/16 and the 34 point title row, so the two have to change together.
    const qreal w = (screenWidth - 30) / 2;
    return {w, w * 0.0625 * 9 + 34};
}

QSizeF HotSmallStyleCollectionCell::cellSize() {
    return cellSize(mainScreenWidth());
}

void HotSmallStyleCollectionCell::clearData() {
    m_tagLable->clear();
    m_tagBgView->hide();
    const QPixmap placeholder = ui::imageNamed(QStringLiteral("default_bg_s"));
    m_icon->setImage(placeholder);
    m_icon->setContentMode(ui::ContentMode::Center);
    m_bgImgView->setImage(placeholder);
    m_effectView->setImage(QImage());
}

void HotSmallStyleCollectionCell::prepareForReuse() {
    clearData();
}

void HotSmallStyleCollectionCell::setItem(const std::shared_ptr<IdsFeedItem> &item) {
    m_item = item;
    // Emptied before the load starts, so the former room's picture does not linger and a picture
    // delivered at once would not be wiped afterwards.
    m_icon->setImage({});
    m_icon->setContentMode(ui::ContentMode::Center);
    m_bgImgView->setImage({});
    m_effectView->setImage(QImage());
    const QString address = item ? item->img() : QString();
    loadCellPicture(m_icon, address, ui::imageNamed(QStringLiteral("default_bg_s")),
                    [this](const QPixmap &picture) { pictureArrived(picture); });
    if (!item) {
        m_title->clear();
        m_title1->clear();
        m_title2->clear();
        m_indicateIcon1->hide();
        m_title1->hide();
        m_indicateIcon2->hide();
        m_title2->hide();
        m_footShade->hide();
        m_tagLable->clear();
        m_tagBgView->hide();
        return;
    }
    const SmallRoomCellText text = smallRoomCellText(*item);
    m_title->setText(text.title);
    m_indicateIcon1->setVisible(text.anchor.has_value());
    m_title1->setVisible(text.anchor.has_value());
    m_title1->setText(text.anchor.value_or(QString()));
    m_indicateIcon2->setVisible(text.second.has_value());
    m_title2->setVisible(text.second.has_value());
    if (text.second) {
        m_indicateIcon2->setImage(ui::imageNamed(text.second->icon));
        m_title2->setText(text.second->text);
    } else {
        m_title2->clear();
    }
    m_footShade->setVisible(text.anchor || text.second);
    if (text.tag) {
        m_tagLable->setText(*text.tag);
        m_tagBgView->setBackgroundColor(text.tagColor.value_or(Qt::transparent));
        m_tagBgView->show();
    } else {
        m_tagLable->clear();
        m_tagBgView->hide();
    }
    // The tag and the second line are sized from their texts and the anchor line from what
    // remains, so the old frames no longer fit.
    setNeedsLayout();
}

void HotSmallStyleCollectionCell::pictureArrived(const QPixmap &picture) {
    if (picture.isNull())
        return; // the placeholder stays
    // The placeholder was centred, so the mode has to change with the picture: 300 x 400 is fitted
    // whole with the blur beside it, while 400 x 300 or a square fills the area and may be
    // cropped.
    m_icon->setContentMode(showsPictureWhole(picture.deviceIndependentSize()) ? ui::ContentMode::AspectFit
                                                                              : ui::ContentMode::AspectFill);
    m_icon->setImage(picture);
    m_bgImgView->setImage(picture);
    m_effectView->setImage(picture);
}

void HotSmallStyleCollectionCell::setHighlighted(bool highlighted) {
    ui::CollectionViewCell::setHighlighted(highlighted);
    contentView()->setBackgroundColor(highlighted ? QColor(230, 230, 230) : Qt::white);
}

void HotSmallStyleCollectionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const qreal w = bounds().width();
    const qreal pictureHeight = w * 0.0625 * 9;
    const QRectF picture(0, 0, w, pictureHeight);
    ui::setFrame(m_bgImgView, picture);
    ui::setFrame(m_effectView, picture);
    ui::setFrame(m_icon, picture);
    const qreal footY = pictureHeight - kFootHeight;
    ui::setFrame(m_footShade, QRectF(0, footY, w, kFootHeight));
    ui::setFrame(m_indicateIcon1, QRectF(4, footY + 3, 14, 14));
    // The second line takes its natural width up to 45% of the cell, which leaves room for the
    // anchor: at w = 180 the cap is 81.
    const qreal secondWidth = std::min(w * 0.45, m_title2->sizeThatFits({}).width());
    ui::setFrame(m_title2, QRectF(w - 6 - secondWidth, footY + 1, secondWidth, 18));
    ui::setFrame(m_indicateIcon2, QRectF(w - 6 - secondWidth - 16, footY + 3, 14, 14));
    const qreal anchorRight = m_indicateIcon2->isVisibleTo(this) ? w - secondWidth - 26 : w - 6;
    ui::setFrame(m_title1, QRectF(20, footY + 1, std::max<qreal>(0, anchorRight - 20), 18));
    ui::setFrame(m_title, QRectF(8, pictureHeight, w - 16, 34));
    // Leaves 5 points on either side of the centred text and keeps a 6 point margin to the cell's
    // edges, however long the tag is.
    const qreal tagWidth = std::min(w - 12, m_tagLable->sizeThatFits({}).width() + 10);
    ui::setFrame(m_tagBgView, QRectF(6, 6, tagWidth, 16));
    ui::setFrame(m_tagLable, QRectF(0, 0, tagWidth, 16));
}
