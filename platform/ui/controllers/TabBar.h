#pragma once

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"

namespace ui {

// The 49-point bar of a tab bar controller: one item per tab, an image over a 10-point title. The
// selected item's title takes the tint colour; images are drawn in their own colours.
class TabBar : public View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 49;

    explicit TabBar(QWidget *parent = nullptr);

    void setItems(const QList<TabBarItem> &items);
    QList<TabBarItem> items() const { return m_items; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int i);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &c);
    QColor unselectedItemTintColor() const { return m_unselectedTint; }
    void setUnselectedItemTintColor(const QColor &c);
    QColor barTintColor() const { return m_barColor; }
    void setBarTintColor(const QColor &c);

    QRectF itemRect(int i) const;
    QRectF titleRect(int i) const; // where the title is drawn, after its position adjustment

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int indexAt(const QPointF &p) const;

    QList<TabBarItem> m_items;
    int m_selected = -1;
    int m_pressed = -1;
    QColor m_tint = QColor(0, 122, 255);
    QColor m_unselectedTint = QColor(146, 146, 146);
    QColor m_barColor = QColor(250, 250, 250);
};

} // namespace ui
