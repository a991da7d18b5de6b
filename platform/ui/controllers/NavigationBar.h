#pragma once

#include "platform/ui/views/View.h"

#include <QPointer>

class QPainter;
#include <functional>

namespace ui {

class Button;
class Label;
class NavigationItem;

// The 44-point bar at the top of a navigation stack, below the 20-point status strip (whose
// background the navigation controller paints in the bar's colour, so the two read as one 64-point bar). It
// shows the top item's title and buttons, and a back button (the back indicator image and the previous item's
// back title) when there is an item below.
class NavigationBar : public View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 44;

    explicit NavigationBar(QWidget *parent = nullptr);

    // The items of the stack, bottom first.
    void setItems(const QList<NavigationItem *> &items);
    NavigationItem *topItem() const { return m_top; }
    NavigationItem *backItem() const { return m_back; }

    QPixmap backIndicatorImage() const { return m_backImage; }
    void setBackIndicatorImage(const QPixmap &pm);
    QPixmap backIndicatorTransitionMaskImage() const { return m_backMask; }
    void setBackIndicatorTransitionMaskImage(const QPixmap &pm) { m_backMask = pm; }
    void setBarTintColor(const QColor &c); // the bar's background
    QColor barTintColor() const { return m_barColor; }
    void setTintColor(const QColor &c); // bar button titles
    void setTitleColor(const QColor &c);

    // A transparent bar paints no colour of its own, only its background picture at
    // backgroundImageAlpha() (0..1; the anchor page fades it in as the header scrolls under the bar).
    // The picture spans the status strip and the bar, 64 points, as on the phone.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    QPixmap backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QPixmap &pm);
    qreal backgroundImageAlpha() const { return m_backgroundAlpha; }
    void setBackgroundImageAlpha(qreal alpha); // clamped to 0..1
    // Paints the bar's backdrop (colour or picture) for the 64-point area `backdrop`, given in the
    // painter's coordinates; the bar and the status strip each paint their part of it.
    void paintBackdrop(QPainter &p, const QRectF &backdrop) const;

    // The space a leading or trailing fixed-space item takes (the phone's -15 that pulls the
    // buttons to the screen's edges); 0 by default. A screen gives its own item the space with the
    // static forms, which win over the bar's while that item is on top.
    qreal leftFixedSpace() const { return m_leftSpace; }
    void setLeftFixedSpace(qreal points);
    qreal rightFixedSpace() const { return m_rightSpace; }
    void setRightFixedSpace(qreal points);
    static void setLeftFixedSpace(NavigationItem *item, qreal points);
    static void setRightFixedSpace(NavigationItem *item, qreal points);
    static constexpr qreal kEdgeFixedSpace = -15;

    Button *backButton() const { return m_backButton; }
    Label *titleLabel() const { return m_titleLabel; }
    Button *leftButton() const { return m_leftButton; }
    Button *rightButton() const { return m_rightButton; }

    std::function<void()> onBack;

signals:
    void barColorChanged(const QColor &c);
    void backdropChanged();

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;

private:
    void refresh();
    void configure(Button *b, const std::shared_ptr<class BarButtonItem> &item);

    QPointer<NavigationItem> m_top, m_back;
    QList<QPointer<NavigationItem>> m_items;
    QPixmap m_backImage, m_backMask;
    QColor m_barColor = QColor(248, 248, 248);
    QColor m_tint = QColor(0, 122, 255);
    bool m_transparent = false;
    QPixmap m_backgroundImage;
    qreal m_backgroundAlpha = 1;
    qreal m_leftSpace = 0;
    qreal m_rightSpace = 0;
    Label *m_titleLabel;
    Button *m_backButton;
    Button *m_leftButton;
    Button *m_rightButton;
    QPointer<QWidget> m_titleView;
    QMetaObject::Connection m_topConnection;
};

} // namespace ui
