/*
 * Draws one event as a picture on the left with text lines beside it and a hairline below. The
 * constructor creates the views once, setItem fills them, layoutSubviews places them from the
 * current bounds, and prepareForReuse empties them before the cell serves another event.
 */
#include "discovery/ZVEventListCell.h"

#include "app/ui/ZVViewStyleConfigurator.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

ZVEventListCell::ZVEventListCell(QWidget *parent) : EventCell(OtherStates::Hide, parent) {
    setBackgroundColor(Qt::white);
    m_imgView = new ui::ImageView(contentView());
    m_imgView->setCornerRadius(6);
    m_titleLabel = new ui::Label(contentView());
    m_titleLabel->setPixelFont(15, true);
    m_timeLabel = new ui::Label(contentView());
    m_timeLabel->setPixelFont(12);
    m_timeLabel->setTextColor(QColor(153, 153, 153));
    m_matchNameLabel = new ui::Label(contentView());
    m_matchNameLabel->setPixelFont(12);
    m_matchNameLabel->setTextColor(QColor(246, 146, 0));
    m_separator = new ui::View(contentView());
    m_separator->setBackgroundColor(QColor(230, 230, 230));
}

QSizeF ZVEventListCell::cellSize(double screenWidth) {
    return {screenWidth - 30, 103.5};
}

void ZVEventListCell::prepareForReuse() {
    // Cancelled so that a picture still loading for the old event can't land in the recycled cell.
    ImageLoader::shared().cancelImage(m_imgView);
    m_titleLabel->clear();
    m_timeLabel->clear();
    m_matchNameLabel->clear();
}

void ZVEventListCell::setItem(const std::shared_ptr<EventItem> &item) {
    // Runs for a null item too, so the base class learns of it; the picture and labels are then
    // left untouched.
    showItem(item);
    if (!item)
        return;
    ZVViewStyleConfigurator::configSmallRectBgImgView(m_imgView, item->img());
    m_titleLabel->setText(item->title());
    m_timeLabel->setText(item->startText());
    m_matchNameLabel->setText(item->game_name());
}

void ZVEventListCell::layoutSubviews() {
    const QRectF b = ui::bounds(contentView());
    const qreal pictureW = 140, pictureH = b.height() - 20;
    ui::setFrame(m_imgView, QRectF(0, 10, pictureW, pictureH));
    // In a cell 345 wide, x is 152 and w is 185, which leaves 8 free on the right.
    const qreal x = pictureW + 12, w = b.width() - x - 8;
    ui::setFrame(m_titleLabel, QRectF(x, 14, w, 22));
    ui::setFrame(m_matchNameLabel, QRectF(x, 42, w, 18));
    // This label is 52 narrower than the others because the state badge is placed at the same
    // height.
    ui::setFrame(m_timeLabel, QRectF(x, b.height() - 32, w - 52, 18));
    placeStatusBadge(b.height() - 32);
    ui::setFrame(m_separator, QRectF(0, b.height() - 0.5, b.width(), 0.5));
}
