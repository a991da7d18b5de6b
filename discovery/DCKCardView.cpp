/*
 * Draws a thin rounded outline over whatever the base view paints.
 */
#include "discovery/DCKCardView.h"

#include <QPainter>

namespace {
constexpr qreal kCornerRadius = 7;
constexpr qreal kBorderWidth = 0.4;
} // namespace

DCKCardView::DCKCardView(QWidget *parent) : ui::View(parent) {
    setupCardView();
}

DCKCardView::DCKCardView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    setupCardView();
}

void DCKCardView::setupCardView() {
    setCornerRadius(kCornerRadius);
}

void DCKCardView::paintEvent(QPaintEvent *e) {
    ui::View::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(Qt::lightGray), kBorderWidth));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path is moved in by half the pen's width, here 0.2 on
    // each side; otherwise the outer half would be clipped at the widget's edge.
    const qreal inset = kBorderWidth / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
}
