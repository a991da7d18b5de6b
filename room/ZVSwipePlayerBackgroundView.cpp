/*
 * Takes the screen's size once, at construction; nothing here makes the view follow a later change
 * of the screen's bounds.
 */
#include "room/ZVSwipePlayerBackgroundView.h"

#include "platform/ui/system/Window.h"

ZVSwipePlayerBackgroundView::ZVSwipePlayerBackgroundView(const QRectF &, QWidget *parent) : ui::View(parent) {
    const QRectF screen = ui::Screen::mainScreen().bounds();
    setFrame(QRectF(0, 0, screen.width(), screen.height()));
    QColor black(Qt::black);
    black.setAlphaF(float(kAlpha));
    setBackgroundColor(black);
}
