#include "discovery/ActHotEventCollectionCell.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

#include <QUrl>

ActHotEventCollectionCell::ActHotEventCollectionCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    setBackgroundColor(QColor(60, 60, 60));
    setCornerRadius(6);
    m_bgImgView = new ui::ImageView(contentView());
    m_bgImgView->setContentMode(ui::ContentMode::AspectFill);
    m_icon = new ui::ImageView(contentView());
    m_statusImgView = new ui::ImageView(contentView());
    m_statusImgView->hide();
}

void ActHotEventCollectionCell::prepareForReuse() {
    ImageLoader::shared().cancelImage(m_icon);
}

void ActHotEventCollectionCell::setItem(const std::shared_ptr<EventItem> &item) {
    m_item = item;
    m_icon->setContentMode(ui::ContentMode::Center);
    m_icon->setImage(ui::imageNamed(QStringLiteral("default_bg_s")));
    m_bgImgView->setImage(QPixmap());
    if (item && !item->img().isEmpty()) {
        QPointer<ActHotEventCollectionCell> self(this);
        const std::weak_ptr<EventItem> asked = item;
        ImageLoader::shared().loadImage(QUrl(item->img()), this, [self, asked](const QPixmap &image) {
            // A picture for a record this cell no longer shows is dropped.
            if (!self || image.isNull() || asked.lock() != self->m_item)
                return;
            self->m_icon->setContentMode(image.width() < image.height() ? ui::ContentMode::AspectFit
                                                                        : ui::ContentMode::AspectFill);
            self->m_icon->setImage(image);
            self->m_bgImgView->setImage(image);
        });
    }
    m_statusImgView->setVisible(bool(item));
    if (item)
        m_statusImgView->setImage(ui::imageNamed(item->status() == EventItem::StatusEnd
                                                     ? QStringLiteral("column_match_status_end")
                                                     : QStringLiteral("column_match_status_start")));
}

void ActHotEventCollectionCell::layoutSubviews() {
    const QRectF b = ui::bounds(contentView());
    ui::setFrame(m_bgImgView, b);
    ui::setFrame(m_icon, b);
    ui::setFrame(m_statusImgView, QRectF(b.width() - 52, 4, 48, 20));
}
