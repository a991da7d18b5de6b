#pragma once

#include "platform/ui/View.h"

#include <QPointer>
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

    Button *backButton() const { return m_backButton; }
    Label *titleLabel() const { return m_titleLabel; }
    Button *leftButton() const { return m_leftButton; }
    Button *rightButton() const { return m_rightButton; }

    std::function<void()> onBack;

signals:
    void barColorChanged(const QColor &c);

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
    Label *m_titleLabel;
    Button *m_backButton;
    Button *m_leftButton;
    Button *m_rightButton;
    QPointer<QWidget> m_titleView;
    QMetaObject::Connection m_topConnection;
};

} // namespace ui
