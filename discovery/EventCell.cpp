/*
 * Shows an event's state as a badge image over a list cell. showItem chooses the picture and
 * visibility, while placeStatusBadge only positions and raises the view.
 */
#include "discovery/EventCell.h"

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

EventCell::EventCell(OtherStates otherStates, QWidget *parent)
    : ui::CollectionViewCell(parent), m_otherStates(otherStates) {
    m_statusImgView = new ui::ImageView(contentView());
    m_statusImgView->hide();
}

void EventCell::showItem(const std::shared_ptr<EventItem> &item) {
    m_item = item;
    QString badge;
    if (item && item->status() == EventItem::StatusEnd)
        badge = QStringLiteral("column_match_status_end");
    else if (item && (item->status() == EventItem::StatusStart || m_otherStates == OtherStates::ShowStarted))
        badge = QStringLiteral("column_match_status_start");
    if (!badge.isEmpty())
        m_statusImgView->setImage(ui::imageNamed(badge));
    // Without a badge name the old image stays set, so hiding the view is what keeps it from
    // showing.
    m_statusImgView->setVisible(!badge.isEmpty());
}

void EventCell::placeStatusBadge(qreal top) {
    m_statusImgView->raise(); // made before the subclass's views
    // In a cell 320 points wide the badge spans 268 to 316.
    ui::setFrame(m_statusImgView, QRectF(ui::bounds(contentView()).width() - 52, top, 48, 20));
}
