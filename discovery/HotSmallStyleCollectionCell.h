#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class IdsFeedItem;
namespace ui {
class BlurView;
class ImageView;
class Label;
} // namespace ui

// The two-column room cell of every room grid: the room's picture whole in front of a blurred copy
// of itself, the tag at its corner, the anchor and the audience (or the watch time of a history
// record) along its foot, and the title below.
class HotSmallStyleCollectionCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    HotSmallStyleCollectionCell();

    // (W - 30) / 2 wide and 9/16 of that plus 34 high, W being the screen's width.
    static QSizeF cellSize(qreal screenWidth);
    static QSizeF cellSize();

    const std::shared_ptr<IdsFeedItem> &item() const { return m_item; }
    void setItem(const std::shared_ptr<IdsFeedItem> &item);

    ui::ImageView *bgImgView() const { return m_bgImgView; }
    ui::BlurView *effectView() const { return m_effectView; }
    ui::ImageView *icon() const { return m_icon; }
    ui::Label *title() const { return m_title; }
    ui::ImageView *indicateIcon1() const { return m_indicateIcon1; }
    ui::Label *title1() const { return m_title1; }
    ui::ImageView *indicateIcon2() const { return m_indicateIcon2; }
    ui::Label *title2() const { return m_title2; }
    ui::Label *tagLable() const { return m_tagLable; }
    ui::View *tagBgView() const { return m_tagBgView; }

    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

protected:
    void layoutSubviews() override;

private:
    void clearData();
    void pictureArrived(const QPixmap &picture);

    std::shared_ptr<IdsFeedItem> m_item;
    ui::ImageView *m_bgImgView;
    ui::BlurView *m_effectView;
    ui::ImageView *m_icon;
    ui::View *m_footShade;
    ui::Label *m_title;
    ui::ImageView *m_indicateIcon1;
    ui::Label *m_title1;
    ui::ImageView *m_indicateIcon2;
    ui::Label *m_title2;
    ui::View *m_tagBgView;
    ui::Label *m_tagLable;
};
