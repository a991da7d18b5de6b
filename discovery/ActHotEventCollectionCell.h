#pragma once

#include "discovery/EventItem.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>

namespace ui {
class ImageView;
} // namespace ui

// An event in a column section: its picture whole in front of a copy of itself, and its state.
class ActHotEventCollectionCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "ActHotEventCollectionCell";

    explicit ActHotEventCollectionCell(QWidget *parent = nullptr);

    const std::shared_ptr<EventItem> &item() const { return m_item; }
    void setItem(const std::shared_ptr<EventItem> &item);

    ui::ImageView *icon() const { return m_icon; }
    ui::ImageView *bgImgView() const { return m_bgImgView; }
    ui::ImageView *statusImgView() const { return m_statusImgView; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<EventItem> m_item;
    ui::ImageView *m_bgImgView;
    ui::ImageView *m_icon;
    ui::ImageView *m_statusImgView;
};
