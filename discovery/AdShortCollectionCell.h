/*
 * Declares an ad cell that keeps its feed item and shows it in one picture view.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class IdsFeedItem;
namespace ui {
class ImageView;
}

// The home screen's half-width picture ad.
class AdShortCollectionCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    AdShortCollectionCell();

    const std::shared_ptr<IdsFeedItem> &model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsFeedItem> &model);
    ui::ImageView *icon() const { return m_icon; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<IdsFeedItem> m_model;
    // Set once in the constructor and owned by the content view, its Qt parent.
    ui::ImageView *m_icon;
};
