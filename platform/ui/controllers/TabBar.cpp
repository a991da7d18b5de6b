/*
 * Draws a row of equally wide tab items and turns a press and release on the same item into
 * itemTapped. The setters store their value and ask for a repaint. Painting and hit testing both
 * take their geometry from itemRect, so the area that reacts is the area drawn. A tap leaves the
 * selection as it is; the owner hears the signal and calls setSelectedIndex.
 */
#include "platform/ui/controllers/TabBar.h"

#include "platform/ui/views/Fonts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {
const qreal kImageTop = 4;
const qreal kImageBox = 30;
const qreal kTitleSize = 10;
} // namespace

TabBar::TabBar(QWidget *parent) : View(parent) {}

void TabBar::setItems(const QList<TabBarItem> &items) {
    m_items = items;
    // A selection past the new end falls back to the first item: index 3 with two items becomes 0.
    if (m_selected >= items.size())
        m_selected = items.isEmpty() ? -1 : 0;
    update();
}

void TabBar::setSelectedIndex(int i) {
    m_selected = i;
    update();
}

void TabBar::setTintColor(const QColor &c) {
    m_tint = c;
    update();
}

void TabBar::setUnselectedItemTintColor(const QColor &c) {
    m_unselectedTint = c;
    update();
}

void TabBar::setBarTintColor(const QColor &c) {
    m_barColor = c;
    update();
}

QRectF TabBar::itemRect(int i) const {
    if (m_items.isEmpty())
        return {};
    // A 320-point bar with 4 items gives 80 each, so item 2 starts at 160.
    const qreal w = bounds().width() / m_items.size();
    return QRectF(i * w, 0, w, bounds().height());
}

QRectF TabBar::titleRect(int i) const {
    const QRectF item = itemRect(i);
    const QFontMetricsF fm(systemFont(kTitleSize));
    QRectF r(item.x(), item.bottom() - 2 - fm.height(), item.width(), fm.height());
    return r.translated(m_items.value(i).titlePositionAdjustment);
}

int TabBar::indexAt(const QPointF &p) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(p))
            return i;
    return -1;
}

void TabBar::mousePressEvent(QMouseEvent *e) {
    m_pressed = indexAt(e->position());
    e->accept();
}

void TabBar::mouseReleaseEvent(QMouseEvent *e) {
    const int i = indexAt(e->position());
    // Sliding off to another item, or outside the bar where indexAt gives -1, cancels the tap.
    if (i >= 0 && i == m_pressed)
        emit itemTapped(i);
    m_pressed = -1;
    e->accept();
}

void TabBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), m_barColor);
    p.fillRect(QRectF(0, 0, width(), 0.5), QColor(0, 0, 0, 70));
    p.setFont(systemFont(kTitleSize));
    for (int i = 0; i < m_items.size(); ++i) {
        const TabBarItem &item = m_items.at(i);
        const bool selected = i == m_selected;
        const QRectF box = itemRect(i);
        const QPixmap pm = selected && !item.selectedImage.isNull() ? item.selectedImage : item.image;
        if (!pm.isNull()) {
            QSizeF s = pm.deviceIndependentSize();
            // Only larger images are scaled, keeping their proportions: 60 by 40 becomes 30 by 20,
            // while 20 by 20 stays.
            if (s.width() > kImageBox || s.height() > kImageBox)
                s.scale(kImageBox, kImageBox, Qt::KeepAspectRatio);
            QRectF r(QPointF(0, 0), s);
            r.moveCenter(QPointF(box.center().x(), kImageTop + kImageBox / 2));
            p.drawPixmap(r, pm, QRectF(pm.rect()));
        }
        p.setPen(selected ? m_tint : m_unselectedTint);
        p.drawText(titleRect(i), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, item.title);
    }
}

} // namespace ui
