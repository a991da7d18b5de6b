/*
 * Builds a gift cell's subviews once, fills them from a gift model and places them by the cell's
 * size. Setting a model and laying out both end in showTexts, because the shortened texts depend
 * on the model and on the width, and either can change without the other. Reuse cancels the
 * picture load and empties the cell before another gift is set.
 */
#include "interaction/gift/GiftPortraitCell.h"

#include "app/net/GiftModel.h"
#include "interaction/gift/GiftResources.h"
#include "interaction/gift/GiftText.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

namespace {

const QColor kHairlineColour(36, 36, 36);

} // namespace

GiftPortraitCell::GiftPortraitCell(QWidget *parent)
    : ui::CollectionViewCell(parent), m_cellBackImageView(new ui::ImageView(contentView())),
      m_gitfIcon(new ui::ImageView(contentView())), m_giftNameLabel(new ui::Label(contentView())),
      m_giftCaptionLabel(new ui::Label(contentView())), m_lineRight(hairline(contentView())),
      m_lineBottom(hairline(contentView())) {
    // The background picture belongs to the gift resources, so they are registered before it is
    // looked up by name.
    initGiftResources();
    m_cellBackImageView->setImage(ui::imageNamed(QStringLiteral("gift_full_bg")));
    m_cellBackImageView->setCapInsets(QMargins(10, 10, 10, 10));
    m_cellBackImageView->setHidden(true);
    m_gitfIcon->setContentMode(ui::ContentMode::AspectFit);
    for (ui::Label *label : {m_giftNameLabel, m_giftCaptionLabel})
        label->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_giftNameLabel->setPixelFont(12);
    m_giftNameLabel->setTextColor(Qt::white);
    m_giftCaptionLabel->setPixelFont(10);
    m_giftCaptionLabel->setTextColor(QColor(153, 153, 153));
}

ui::View *GiftPortraitCell::hairline(QWidget *parent) {
    auto *line = new ui::View(parent);
    line->setBackgroundColor(kHairlineColour);
    return line;
}

void GiftPortraitCell::setGiftModel(const std::shared_ptr<GiftModel> &gift) {
    m_giftModel = gift;
    // The mark is read only here, so a changed selection shows once the cell is given its gift
    // again, as a grid reload does.
    m_cellBackImageView->setHidden(!gift || !gift->didSelected());
    ImageLoader::shared().setImage(m_gitfIcon, gift ? QUrl(gift->pic()) : QUrl());
    showTexts();
}

void GiftPortraitCell::prepareForReuse() {
    // The load is cancelled first, so that a late picture of the old gift does not land in the
    // emptied cell.
    ImageLoader::shared().cancelImage(m_gitfIcon);
    m_gitfIcon->setImage(QPixmap());
    m_giftNameLabel->clear();
    m_giftCaptionLabel->clear();
    m_cellBackImageView->setHidden(true);
    m_giftModel.reset();
}

void GiftPortraitCell::showTexts() {
    // Leaves 4 on each side, as the label frames in layoutSubviews do; below a width of 8 this is
    // negative and setElidedText raises it to 0.
    const qreal width = bounds().width() - 8;
    setElidedText(m_giftNameLabel, m_giftModel ? m_giftModel->name() : QString(), width);
    setElidedText(m_giftCaptionLabel, m_giftModel ? m_giftModel->desc() : QString(), width);
}

void GiftPortraitCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = bounds();
    ui::setFrame(m_cellBackImageView, b);
    ui::setFrame(m_lineRight, QRectF(b.width() - 0.5, 0, 0.5, b.height() - 0.5));
    ui::setFrame(m_lineBottom, QRectF(0, b.height() - 0.5, b.width(), 0.5));
    // Picture, name and caption as one block in the middle of the cell.
    const qreal icon = std::min<qreal>(44, b.height() * 0.45);
    // Icon, a gap of 4, the name's 16 and the caption's 14: a cell 100 high gives an icon of 44, a
    // block of 78 and a top of 11.
    const qreal block = icon + 4 + 16 + 14;
    const qreal top = std::max<qreal>(2, (b.height() - block) / 2);
    ui::setFrame(m_gitfIcon, QRectF((b.width() - icon) / 2, top, icon, icon));
    ui::setFrame(m_giftNameLabel, QRectF(4, top + icon + 4, b.width() - 8, 16));
    ui::setFrame(m_giftCaptionLabel, QRectF(4, top + icon + 20, b.width() - 8, 14));
    showTexts();
}
