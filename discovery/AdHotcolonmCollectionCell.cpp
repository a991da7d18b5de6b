/*
 * Shows a section's entries as a sideways strip of round pictures with titles. The outer cell is
 * both data source and delegate of its inner collection view, so setting a model reloads the
 * strip, which asks back for the count and the cells, and a tap is routed from the same list. A
 * scroll hint can run on top of this; its delayed return belongs to the outer cell and is
 * cancelled when the model changes.
 */
#include "discovery/AdHotcolonmCollectionCell.h"

#include "app/AppResources.h"
#include "app/router/ZVRouter.h"
#include "discovery/CellPicture.h"
#include "discovery/IdsCategoryItem.h"
#include "discovery/ScreenWidth.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

namespace {
const QString kItemCell = QStringLiteral("HotColonmItemCell");
constexpr qreal kIconSize = 60;
} // namespace

HotColonmItemCell::HotColonmItemCell() {
    initAppResources();
    m_icon = new ui::ImageView(contentView());
    m_icon->setCircular(true);
    m_icon->setContentMode(ui::ContentMode::AspectFill);
    m_title = new ui::Label(contentView());
    m_title->setPixelFont(12);
    m_title->setTextColor(QColor(51, 51, 51));
    m_title->setTextAlignment(Qt::AlignCenter);
    m_title->setTruncatesTail(true);
}

// A null item leaves the placeholder and an empty title, which also clears what a reused cell
// showed before.
void HotColonmItemCell::setHotBannerItem(const std::shared_ptr<IdsFeedItem> &item) {
    m_hotBannerItem = item;
    const QPixmap placeholder = ui::imageNamed(QStringLiteral("default_img_round_100"));
    m_icon->setImage(placeholder);
    loadCellPicture(m_icon, item ? item->img() : QString(), placeholder, [this](const QPixmap &picture) {
        m_icon->setContentMode(ui::ContentMode::AspectFill);
        // An empty picture is ignored, so the placeholder stays when nothing usable arrives.
        if (!picture.isNull())
            m_icon->setImage(picture);
    });
    m_icon->setContentMode(ui::ContentMode::AspectFill);
    m_title->setText(item ? item->title() : QString());
}

// In a cell of 80 by 93 the icon takes x 10 to 70 and y 8 to 68, and the title y 72 to 90.
void HotColonmItemCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const qreal w = bounds().width();
    ui::setFrame(m_icon, QRectF((w - kIconSize) / 2, 8, kIconSize, kIconSize));
    ui::setFrame(m_title, QRectF(0, 8 + kIconSize + 4, w, 18));
}

AdHotcolonmCollectionCell::AdHotcolonmCollectionCell() {
    contentView()->setBackgroundColor(Qt::white);
    collectionView();
}

ui::CollectionView *AdHotcolonmCollectionCell::collectionView() {
    if (!m_collectionView) {
        auto *layout = new ui::FlowLayout;
        layout->setScrollDirection(Qt::Horizontal);
        // One point lower than kStripHeight, so the items form a single row.
        layout->setItemSize({80, 93});
        layout->setSectionInset({10, 0, 0, 0});
        m_collectionView =
            new ui::CollectionView(QRectF(0, 0, mainScreenWidth(), kStripHeight), layout, contentView());
        m_collectionView->setBackgroundColor(Qt::transparent);
        m_collectionView->registerClass<HotColonmItemCell>(kItemCell);
        m_collectionView->setDataSource(this);
        m_collectionView->setDelegate(this);
    }
    return m_collectionView;
}

void AdHotcolonmCollectionCell::setModel(const std::shared_ptr<IdsCategoryItem> &model) {
    m_model = model;
    // Drops a hint return still pending for the previous model, which would otherwise scroll the
    // new entries.
    DelayedCalls::cancelAll(this);
    collectionView()->reloadData();
    // A reused cell would otherwise open at the offset where the previous section was left.
    collectionView()->setContentOffset(collectionView()->minimumContentOffset());
}

int AdHotcolonmCollectionCell::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return m_model ? int(m_model->data().size()) : 0;
}

ui::CollectionViewCell *
AdHotcolonmCollectionCell::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                const ui::IndexPath &path) {
    // The cast relies on kItemCell being registered for HotColonmItemCell in collectionView().
    auto *cell =
        static_cast<HotColonmItemCell *>(cv->dequeueReusableCellWithReuseIdentifier(kItemCell, path));
    // The conditional yields a temporary list, which the const reference keeps alive to the end of
    // the function.
    const auto &entries = m_model ? m_model->data() : QList<std::shared_ptr<IdsFeedItem>>();
    cell->setHotBannerItem(path.item() < entries.size() ? entries[path.item()] : nullptr);
    return cell;
}

void AdHotcolonmCollectionCell::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                       const ui::IndexPath &path) {
    // Deselects first, so the entry does not stay selected whether or not it leads anywhere.
    cv->deselectItemAtIndexPath(path, false);
    if (m_model && path.item() < m_model->data().size() && m_model->data()[path.item()])
        ZVRouter::routeWithItem(*m_model->data()[path.item()]);
}

// For a strip 375 wide, content of 420 gives 45, the most it can scroll; content of 1000 gives the
// cap of 80.
std::optional<qreal> AdHotcolonmCollectionCell::hintOffset(qreal contentWidth, qreal stripWidth) {
    if (contentWidth <= stripWidth)
        return std::nullopt;
    return std::min(contentWidth - stripWidth, kHintDistance);
}

void AdHotcolonmCollectionCell::startAnimation() {
    ui::CollectionView *strip = collectionView();
    // Lays the items out first, because the content size read next decides whether there is a hint
    // at all.
    strip->layoutVisibleItems();
    const auto to = hintOffset(strip->contentSize().width(), strip->bounds().width());
    if (!to)
        return;
    strip->setContentOffset(QPointF(*to, 0), true);
    // Registered under this cell, which is how cancelAll in setModel finds it.
    DelayedCalls::after(
        this, kHintReturnDelay, [strip] { strip->setContentOffset(QPointF(0, 0), true); },
        QStringLiteral("hint"));
}
