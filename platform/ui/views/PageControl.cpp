/*
 * Draws a centred row of page dots and turns taps into steps of one page. The setters keep the
 * current page within the page count and repaint without a signal; only a tap emits valueChanged.
 * Painting and tap handling both take their positions from dotRect(), so they agree on where the
 * current dot is.
 */
#include "platform/ui/views/PageControl.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

PageControl::PageControl(QWidget *parent) : View(parent) {}

void PageControl::setNumberOfPages(int pages) {
    m_pages = std::max(0, pages);
    // Going from 5 pages to 3 while on page 4 leaves page 2; with no pages it is 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    updateVisibility();
    update();
}

void PageControl::setCurrentPage(int page) {
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides) {
    m_hidesForSingle = hides;
    updateVisibility();
}

void PageControl::setPageIndicatorTintColor(const QColor &c) {
    m_dotColor = c;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &c) {
    m_currentColor = c;
    update();
}

void PageControl::updateVisibility() {
    // With the flag off, visibility stays as it was last set.
    if (m_hidesForSingle)
        setVisible(m_pages > 1);
}

QSizeF PageControl::sizeForNumberOfPages(int pages) {
    pages = std::max(0, pages);
    // Three pages need 2 * 16 + 7 = 39 points.
    return {pages > 0 ? (pages - 1) * kPitch + kDot : 0, 37};
}

QSizeF PageControl::sizeThatFits(const QSizeF &) const {
    return sizeForNumberOfPages(m_pages);
}

QRectF PageControl::dotRect(int page) const {
    const qreal rowWidth = sizeForNumberOfPages(m_pages).width();
    const qreal x0 = (width() - rowWidth) / 2;
    return QRectF(x0 + page * kPitch, (height() - kDot) / 2, kDot, kDot);
}

void PageControl::paintEvent(QPaintEvent *e) {
    View::paintEvent(e);
    if (m_pages <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentColor : m_dotColor);
        p.drawEllipse(dotRect(i));
    }
}

void PageControl::mousePressEvent(QMouseEvent *e) {
    // Accepting the press makes this widget the one that gets the release.
    e->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *e) {
    if (m_pages <= 1 || !rect().contains(e->position().toPoint()))
        return;
    const qreal currentX = dotRect(m_current).center().x();
    // At either end the clamp gives the same page back, and nothing is reported.
    const int next = std::clamp(m_current + (e->position().x() < currentX ? -1 : 1), 0, m_pages - 1);
    if (next == m_current)
        return;
    m_current = next;
    update();
    emit valueChanged(m_current);
}

int pageForOffset(qreal offset, qreal pageWidth) {
    if (!(pageWidth > 0))
        return 0;
    // Changes halfway between pages: at width 100, offset 149 gives 1 and 150 gives 2. The result
    // is not clamped to a page count.
    return int(std::floor((offset - pageWidth / 2) / pageWidth)) + 1;
}

} // namespace ui
