#include "app/browser/ZVWebProgressView.h"

#include <QPainter>

#include <algorithm>

ZVWebProgressView::ZVWebProgressView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(width(), kHeight);
}

void ZVWebProgressView::setProgress(float fraction) {
    m_progress = std::clamp(fraction, 0.0f, 1.0f);
    update();
}

void ZVWebProgressView::paintEvent(QPaintEvent *) {
    // A finished load leaves nothing behind, as the bar hides once it is full.
    if (m_progress <= 0 || m_progress >= 1)
        return;
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width() * double(m_progress), height()), QColor(246, 146, 0));
}
