/*
 * Shows one game as a round picture over its title, with an orange pill for the live count at the
 * bottom edge. cellSize gives the size for a screen width, setModel fills the views and asks for a
 * new layout, and layoutSubviews places everything from the cell's bounds.
 */
#include "discovery/ActHotGameCollectionCell.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <QUrl>

ActHotGameCollectionCell::ActHotGameCollectionCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    setBackgroundColor(Qt::white);
    setCornerRadius(6);
    m_avatarImgView = new ui::ImageView(contentView());
    m_avatarImgView->setContentMode(ui::ContentMode::AspectFill);
    m_titleLabel = new ui::Label(contentView());
    m_titleLabel->setPixelFont(13);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_bottomContainer = new ui::View(contentView());
    m_bottomContainer->setBackgroundColor(QColor(246, 146, 0));
    m_bottomContainer->setCornerRadius(8);
    m_countLabel = new ui::Label(m_bottomContainer);
    m_countLabel->setPixelFont(11);
    m_countLabel->setTextColor(Qt::white);
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_bottomContainer->hide();
}

QSizeF ActHotGameCollectionCell::cellSize(double screenWidth) {
    // Three cells and 40 points of spacing span the screen: a width of 375 gives cells about 111.6
    // wide and 148.7 high.
    const double w = (screenWidth - 40) * 0.333;
    return {w, w * 1.333};
}

void ActHotGameCollectionCell::setModel(const std::shared_ptr<GameItem> &model) {
    m_model = model;
    m_titleLabel->setText(model ? model->game_name() : QString());
    const qint64 count = model ? model->live_count() : 0;
    // A count of zero, or no model at all, hides the pill together with the label inside it.
    m_bottomContainer->setVisible(count >= 1);
    m_countLabel->setText(QString::number(count));
    // The view may be gone when the load ends; the guarded pointer then reads null and the
    // callback does nothing.
    QPointer<ui::ImageView> picture = m_avatarImgView;
    ImageLoader::shared().setImage(m_avatarImgView, QUrl(model ? model->img() : QString()),
                                   ui::imageNamed(QStringLiteral("default_img_round_160")),
                                   [picture](const QPixmap &image) {
                                       if (picture && !image.isNull())
                                           picture->setCircular(true);
                                   });
    m_avatarImgView->setCircular(true);
    setNeedsLayout();
}

void ActHotGameCollectionCell::prepareForReuse() {
    ImageLoader::shared().cancelImage(m_avatarImgView);
    m_titleLabel->clear();
}

void ActHotGameCollectionCell::layoutSubviews() {
    const QRectF b = ui::bounds(contentView());
    // The tighter direction sets the side: a 111.6 x 148.7 cell gives min(91.6, 104.7) = 91.6, so
    // the title ends near 123.6, above the pill's top at 128.7.
    const qreal side = std::min(b.width() - 20, b.height() - 44);
    ui::setFrame(m_avatarImgView, QRectF((b.width() - side) / 2, 10, side, side));
    ui::setFrame(m_titleLabel, QRectF(4, 14 + side, b.width() - 8, 18));
    ui::setFrame(m_bottomContainer, QRectF((b.width() - 48) / 2, b.height() - 20, 48, 16));
    ui::setFrame(m_countLabel, QRectF(0, 0, 48, 16));
}
