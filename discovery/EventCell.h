#pragma once

#include "discovery/EventItem.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>

namespace ui {
class ImageView;
} // namespace ui

// What the event cells of the columns screen and of the event list share: the event shown and
// its state badge, 48 x 20 points, 4 points in from the cell's right edge.
class EventCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    // Which badge an event's state shows where the state is neither started nor ended.
    enum class OtherStates { ShowStarted, Hide };

    const std::shared_ptr<EventItem> &item() const { return m_item; }
    ui::ImageView *statusImgView() const { return m_statusImgView; }

protected:
    EventCell(OtherStates otherStates, QWidget *parent);

    // Keeps `item` and badges it: "column_match_status_end" for an ended event,
    // "column_match_status_start" for a started one; no item hides the badge.
    void showItem(const std::shared_ptr<EventItem> &item);
    // Puts the badge `top` points down, over the cell's other views.
    void placeStatusBadge(qreal top);

    std::shared_ptr<EventItem> m_item;

private:
    OtherStates m_otherStates;
    ui::ImageView *m_statusImgView;
};
