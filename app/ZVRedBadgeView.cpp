/*
 * Draws a round dot whose visibility follows the sign of the bound number.
 */
#include "app/ZVRedBadgeView.h"

ZVRedBadgeView::ZVRedBadgeView(const QRectF &frame, QWidget *parent) : ZVKVOImageView(frame, parent) {
    setCornerRadius(frame.width() / 2);
    setBackgroundColor(QColor(230, 0, 18));
    setAlpha(1);
}

void ZVRedBadgeView::render() {
    const QObject *model = modelObject();
    // A null model or an unknown property reads as 0, which hides the dot.
    const qint64 value = model ? model->property(theKeyPath().toUtf8().constData()).toLongLong() : 0;
    setHidden(value <= 0);
}
