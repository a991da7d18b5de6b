#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class IdsCategoryItem;
class IdsFeedItem;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// One round entry of the hot-column strip: its picture and title.
class HotColonmItemCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    HotColonmItemCell();

    const std::shared_ptr<IdsFeedItem> &hotBannerItem() const { return m_hotBannerItem; }
    void setHotBannerItem(const std::shared_ptr<IdsFeedItem> &item);
    ui::ImageView *icon() const { return m_icon; }
    ui::Label *title() const { return m_title; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<IdsFeedItem> m_hotBannerItem;
    ui::ImageView *m_icon;
    ui::Label *m_title;
};

// The home screen's sideways strip of hot columns, one entry per record of the section; a tap on an
// entry opens what it leads to. The strip keeps its own drags and taps.
class AdHotcolonmCollectionCell : public ui::CollectionViewCell,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    static constexpr qreal kStripHeight = 94;
    static constexpr qreal kHintDistance = 80;       // points the hint scrolls at most
    static constexpr double kHintReturnDelay = 0.25; // seconds before it scrolls back

    AdHotcolonmCollectionCell();

    const std::shared_ptr<IdsCategoryItem> &model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsCategoryItem> &model);
    ui::CollectionView *collectionView();

    // The scroll hint: when the entries are wider than the strip, it scrolls to show up to 80 more
    // points and a quarter second later back to the start.
    void startAnimation();
    // Where the hint scrolls to for a strip of `stripWidth` whose content is `contentWidth` wide;
    // none when the content fits.
    static std::optional<qreal> hintOffset(qreal contentWidth, qreal stripWidth);

    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override;
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override;

private:
    std::shared_ptr<IdsCategoryItem> m_model;
    ui::CollectionView *m_collectionView = nullptr;
};
