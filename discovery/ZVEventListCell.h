#pragma once

#include "discovery/EventCell.h"

#include <QSizeF>

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// An event in the event list: its picture, title, start time, game and state badge.
class ZVEventListCell : public EventCell {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "ZVEventListCell";

    explicit ZVEventListCell(QWidget *parent = nullptr);

    // W - 30 wide and 103.5 high on a screen `screenWidth` points wide.
    static QSizeF cellSize(double screenWidth);

    void setItem(const std::shared_ptr<EventItem> &item);

    ui::ImageView *imgView() const { return m_imgView; }
    ui::Label *titleLabel() const { return m_titleLabel; }
    ui::Label *timeLabel() const { return m_timeLabel; }
    ui::Label *matchNameLabel() const { return m_matchNameLabel; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    ui::ImageView *m_imgView;
    ui::Label *m_titleLabel;
    ui::Label *m_timeLabel;
    ui::Label *m_matchNameLabel;
    ui::View *m_separator;
};
