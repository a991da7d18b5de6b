#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class IdsFeedItem;
namespace ui {
class Button;
class ImageView;
} // namespace ui

// The home screen's wide picture ad with its close mark at the right. The mark has no action: a tap
// on it does nothing (a tap elsewhere on the ad is the home screen's).
class AdLongCollectionCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    AdLongCollectionCell();

    const std::shared_ptr<IdsFeedItem> &model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsFeedItem> &model);
    // The home screen asks for this after setModel; the cell lays itself out then.
    void updateConstraintsIfNeeded();

    ui::ImageView *icon() const { return m_icon; }
    ui::Button *cancleBtn() const { return m_cancleBtn; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<IdsFeedItem> m_model;
    ui::ImageView *m_icon;
    ui::Button *m_cancleBtn;
};
