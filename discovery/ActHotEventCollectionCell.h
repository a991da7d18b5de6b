#pragma once

#include "discovery/EventCell.h"

#include <memory>

namespace ui {
class ImageView;
} // namespace ui

// An event in a column section: its picture whole in front of a copy of itself, and its state.
class ActHotEventCollectionCell : public EventCell {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "ActHotEventCollectionCell";

    explicit ActHotEventCollectionCell(QWidget *parent = nullptr);

    void setItem(const std::shared_ptr<EventItem> &item);

    ui::ImageView *icon() const { return m_icon; }
    ui::ImageView *bgImgView() const { return m_bgImgView; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    ui::ImageView *m_bgImgView;
    ui::ImageView *m_icon;
};
