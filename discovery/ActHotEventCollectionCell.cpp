/*
 * Shows one event's picture twice, as a backdrop filling the cell and as a front view fitted to
 * its shape, plus a status badge. setItem first puts both views in a neutral state, then starts a
 * load whose callback fills both.
 */
#include "discovery/ActHotEventCollectionCell.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

#include <QUrl>

ActHotEventCollectionCell::ActHotEventCollectionCell(QWidget *parent)
    : EventCell(OtherStates::ShowStarted, parent) {
    setBackgroundColor(QColor(60, 60, 60));
    setCornerRadius(6);
    m_bgImgView = new ui::ImageView(contentView());
    m_bgImgView->setContentMode(ui::ContentMode::AspectFill);
    m_icon = new ui::ImageView(contentView());
}

void ActHotEventCollectionCell::prepareForReuse() {
    ImageLoader::shared().cancelImage(m_icon);
}

void ActHotEventCollectionCell::setItem(const std::shared_ptr<EventItem> &item) {
    showItem(item);
    m_icon->setContentMode(ui::ContentMode::Center);
    m_icon->setImage(ui::imageNamed(QStringLiteral("default_bg_s")));
    // Without this the previous record's backdrop would stay behind the placeholder, for good when
    // the new item has no picture.
    m_bgImgView->setImage(QPixmap());
    if (item && !item->img().isEmpty()) {
        QPointer<ActHotEventCollectionCell> self(this);
        // Held weakly so that a pending load does not keep the record alive.
        const std::weak_ptr<EventItem> asked = item;
        ImageLoader::shared().loadImage(QUrl(item->img()), this, [self, asked](const QPixmap &image) {
            // A picture for a record this cell no longer shows is dropped.
            if (!self || image.isNull() || asked.lock() != self->m_item)
                return;
            // A 300 x 400 picture is fitted whole, so the backdrop shows in any space left over; a
            // 400 x 300 or square one fills the cell.
            self->m_icon->setContentMode(image.width() < image.height() ? ui::ContentMode::AspectFit
                                                                        : ui::ContentMode::AspectFill);
            self->m_icon->setImage(image);
            self->m_bgImgView->setImage(image);
        });
    }
}

void ActHotEventCollectionCell::layoutSubviews() {
    const QRectF b = ui::bounds(contentView());
    ui::setFrame(m_bgImgView, b);
    ui::setFrame(m_icon, b);
    placeStatusBadge(4);
}
