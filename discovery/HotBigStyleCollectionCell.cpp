/*
 * Shows a room as a wide cell: the whole picture over a darkened copy of itself that fills the
 * cell, and a foot with the avatar, the title and up to three short lines. `setModel` starts the
 * picture loads, decides which lines are shown and asks for a layout. `layoutSubviews` then packs
 * those lines by their hidden state and text width, so both must be set before it runs.
 */
#include "discovery/HotBigStyleCollectionCell.h"

#include "app/AppResources.h"
#include "app/net/IdsFeedItem.h"
#include "discovery/CellPicture.h"
#include "discovery/RoomCellText.h"
#include "platform/ui/views/Clipping.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <array>

namespace {
constexpr qreal kFootHeight = 56;
// Leaves 8 points above and below the avatar in the foot.
constexpr qreal kLogoSize = 40;
} // namespace

// Creation order is stacking order. The dimming view comes after the filling copy but before
// `m_icon`, so it darkens the copy and not the fitted picture; the foot's shade comes after both
// and its texts after that.
HotBigStyleCollectionCell::HotBigStyleCollectionCell() {
    initAppResources();
    View *content = contentView();
    content->setBackgroundColor(QColor(40, 40, 40));
    ui::setClipsToBounds(this, 8);
    m_bgImgView = new ui::ImageView(content);
    m_bgImgView->setContentMode(ui::ContentMode::AspectFill);
    m_dim = new ui::View(content);
    m_dim->setBackgroundColor(QColor(0, 0, 0, 150));
    m_icon = new ui::ImageView(content);
    m_footShade = new ui::View(content);
    m_footShade->setBackgroundColor(QColor(0, 0, 0, 110));
    m_logoImgView = new ui::ImageView(content);
    m_logoImgView->setCircular(true);
    m_logoImgView->setBorder(Qt::white, 1);
    m_logoImgView->setContentMode(ui::ContentMode::AspectFill);
    m_title = new ui::Label(content);
    m_title->setPixelFont(15, true);
    m_title->setTextColor(Qt::white);
    m_title->setTruncatesTail(true);
    const std::array<const char *, 3> icons = {"Home_list_game", "Home_list_anchor_s", "Home_list_viewer_s"};
    // Pointers to the members, so that the loop can create each icon and label and store them in
    // place. The order game, anchor, audience must match the lists in `setModel` and
    // `layoutSubviews`.
    std::array<ui::ImageView **, 3> iconViews = {&m_indicateIcon1, &m_indicateIcon2, &m_indicateIcon3};
    std::array<ui::Label **, 3> labels = {&m_title1, &m_title2, &m_title3};
    for (size_t i = 0; i < 3; ++i) {
        *iconViews[i] = new ui::ImageView(ui::imageNamed(QString::fromLatin1(icons[i])), content);
        (*iconViews[i])->setContentMode(ui::ContentMode::Center);
        *labels[i] = new ui::Label(content);
        (*labels[i])->setPixelFont(11);
        (*labels[i])->setTextColor(QColor(235, 235, 235));
        (*labels[i])->setTruncatesTail(true);
    }
    // Never filled: the wide cell shows no tag.
    m_tagBgView = new ui::View(content);
    // A child of the tag's background, so hiding that hides the label too.
    m_tagLable = new ui::Label(m_tagBgView);
    m_tagBgView->hide();
}

void HotBigStyleCollectionCell::setModel(const std::shared_ptr<IdsFeedItem> &model) {
    m_model = model;
    // The cell is reused, so both pictures are cleared first; otherwise the previous room's would
    // stay until the new one arrives. The placeholder is centred at its own size, and only a
    // loaded picture switches to fitting.
    m_icon->setImage({});
    m_icon->setContentMode(ui::ContentMode::Center);
    m_bgImgView->setImage({});
    loadCellPicture(m_icon, model ? model->img() : QString(), ui::imageNamed(QStringLiteral("default_bg_l")),
                    [this](const QPixmap &picture) {
                        // Without a picture the icon stays centred and the filling copy stays
                        // empty.
                        if (picture.isNull())
                            return;
                        m_icon->setContentMode(ui::ContentMode::AspectFit);
                        m_icon->setImage(picture);
                        // The same picture serves as the backdrop, filling the edges that the
                        // fitted one leaves free.
                        m_bgImgView->setImage(picture);
                    });
    // The avatar's placeholder stays when the record has no avatar.
    const QPixmap avatarPlaceholder = ui::imageNamed(QStringLiteral("avatar_portrait_80"));
    m_logoImgView->setImage(avatarPlaceholder);
    loadCellPicture(m_logoImgView, model ? model->avatar() : QString(), avatarPlaceholder,
                    [this](const QPixmap &picture) {
                        if (!picture.isNull())
                            m_logoImgView->setImage(picture);
                    });
    m_logoImgView->setContentMode(ui::ContentMode::AspectFill);
    // A null model gives an empty text, which hides all three lines.
    const BigRoomCellText text = model ? bigRoomCellText(*model) : BigRoomCellText{};
    m_title->setText(text.title);
    const std::array<std::pair<const std::optional<QString> *, std::pair<ui::ImageView *, ui::Label *>>, 3>
        lines = {{{&text.game, {m_indicateIcon1, m_title1}},
                  {&text.anchor, {m_indicateIcon2, m_title2}},
                  {&text.audience, {m_indicateIcon3, m_title3}}}};
    // A line is shown when it has a value, even an empty one; a missing value hides its icon and
    // label together and clears the old text.
    for (const auto &[value, views] : lines) {
        views.first->setVisible(value->has_value());
        views.second->setVisible(value->has_value());
        views.second->setText(value->value_or(QString()));
    }
    // The label widths depend on the texts just set, so the old frames no longer fit.
    setNeedsLayout();
}

void HotBigStyleCollectionCell::setHighlighted(bool highlighted) {
    ui::CollectionViewCell::setHighlighted(highlighted);
    // Darkens just the filling copy around the fitted picture, which lies above this view.
    m_dim->setBackgroundColor(QColor(0, 0, 0, highlighted ? 190 : 150));
}

void HotBigStyleCollectionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = bounds();
    ui::setFrame(m_bgImgView, b);
    ui::setFrame(m_dim, b);
    ui::setFrame(m_icon, b);
    const qreal footY = b.height() - kFootHeight;
    ui::setFrame(m_footShade, QRectF(0, footY, b.width(), kFootHeight));
    ui::setFrame(m_logoImgView, QRectF(10, footY + (kFootHeight - kLogoSize) / 2, kLogoSize, kLogoSize));
    // The texts start at 60: a margin of 10, the avatar's 40 and a gap of 10.
    const qreal textX = 10 + kLogoSize + 10;
    ui::setFrame(m_title, QRectF(textX, footY + 6, b.width() - textX - 10, 22));
    // The lines that are shown follow each other from the left.
    qreal x = textX;
    const std::array<std::pair<ui::ImageView *, ui::Label *>, 3> lines = {
        {{m_indicateIcon1, m_title1}, {m_indicateIcon2, m_title2}, {m_indicateIcon3, m_title3}}};
    for (const auto &[icon, label] : lines) {
        // `isHidden` reports an explicit hide. `isVisible` would also be false while the cell is
        // not yet on screen, and then each line would be skipped.
        if (label->isHidden())
            continue;
        // Caps the label at the space left: in a cell 300 wide with x at 200 it gets at most 70
        // and ends at 286. The inner clamp keeps the width from going negative once x is close to
        // the right edge.
        const qreal width = std::min(label->sizeThatFits({}).width(), std::max<qreal>(0, b.width() - x - 30));
        ui::setFrame(icon, QRectF(x, footY + 32, 14, 16));
        ui::setFrame(label, QRectF(x + 16, footY + 31, width, 18));
        // With x at 60 and a label 50 wide, the icon starts at 60, the label at 76 and the next
        // line at 138. A skipped line leaves x alone, so the next one takes its place.
        x += 16 + width + 12;
    }
}
