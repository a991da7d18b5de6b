/*
 * Shows one package as three centred lines of text, with an outline and a check mark for the pick.
 * setItem fills only the texts and setPicked changes only the look, so a cell given a new item
 * keeps its former pick until setPicked is called. m_border carries the outline colour from
 * setPicked to paintEvent.
 */
#include "usercentre/RechargeCell.h"

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/AnchorResources.h"
#include "usercentre/RechargeProductItem.h"
#include "usercentre/ZVFollowButton.h"

#include <QPainter>

namespace {
const QColor kNotSelectedBorder(153, 153, 153);
}

RechargeCell::RechargeCell(QWidget *parent) : ui::CollectionViewCell(parent), m_border(kNotSelectedBorder) {
    initAnchorResources();
    setBackgroundColor(Qt::white);
    setCornerRadius(8);
    auto label = [this](qreal size, const QColor &colour) {
        auto *l = new ui::Label(contentView());
        l->setPixelFont(size);
        l->setTextColor(colour);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    m_label0 = label(15, QColor(51, 51, 51));
    m_label1 = label(11, ZVFollowButton::kFollowColor);
    m_label2 = label(12, QColor(153, 153, 153));
    m_selectedImgView = new ui::ImageView(contentView());
    m_selectedImgView->setImage(ui::imageNamed(QStringLiteral("recharge_selected")));
    m_selectedImgView->hide();
}

void RechargeCell::layoutSubviews() {
    const qreal w = width();
    ui::setFrame(m_label0, QRectF(0, 10, w, 20));
    ui::setFrame(m_label1, QRectF(0, 31, w, 16));
    ui::setFrame(m_label2, QRectF(0, 50, w, 16));
    m_selectedImgView->setFrame(QRectF(w - 18, height() - 18, 18, 18));
}

// A null item empties the three labels. Cash 60, coin 5 and price 6 read 60Zorv牙, 送5Zorv毛 and ￥6.
void RechargeCell::setItem(const std::shared_ptr<RechargeProductItem> &item) {
    m_item = item;
    m_label0->setText(item ? QStringLiteral("%1Zorv牙").arg(item->cash()) : QString());
    m_label1->setText(item ? QStringLiteral("送%1Zorv毛").arg(item->coin()) : QString());
    m_label2->setText(item ? QStringLiteral("￥%1").arg(item->price()) : QString());
}

void RechargeCell::setPicked(bool picked) {
    m_picked = picked;
    // Transparent makes paintEvent skip the outline; the grey set in the constructor lasts only
    // until the first call here.
    m_border = picked ? ZVFollowButton::kFollowColor : QColor(Qt::transparent);
    m_selectedImgView->setVisible(picked);
    update();
}

void RechargeCell::paintEvent(QPaintEvent *e) {
    ui::CollectionViewCell::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_border.alpha())
        return;
    p.setPen(QPen(m_border, m_border == kNotSelectedBorder ? 0.5 : 1));
    // A pen straddles its path, so half a pixel of inset keeps the 1-wide outline from being
    // clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
