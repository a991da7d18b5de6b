#pragma once

#include "discovery/EventItem.h"
#include "platform/ui/lists/CollectionView.h"

#include <QSizeF>

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// An event in the event list: its picture, title, start time, game and state badge.
class ZVEventListCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "ZVEventListCell";

    explicit ZVEventListCell(QWidget *parent = nullptr);

    // W - 30 wide and 103.5 high on a screen `screenWidth` points wide.
    static QSizeF cellSize(double screenWidth);

    const std::shared_ptr<EventItem> &item() const { return m_item; }
    void setItem(const std::shared_ptr<EventItem> &item);

    ui::ImageView *imgView() const { return m_imgView; }
    ui::Label *titleLabel() const { return m_titleLabel; }
    ui::Label *timeLabel() const { return m_timeLabel; }
    ui::Label *matchNameLabel() const { return m_matchNameLabel; }
    ui::ImageView *statusImgView() const { return m_statusImgView; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<EventItem> m_item;
    ui::ImageView *m_imgView;
    ui::Label *m_titleLabel;
    ui::Label *m_timeLabel;
    ui::Label *m_matchNameLabel;
    ui::ImageView *m_statusImgView;
    ui::View *m_separator;
};
