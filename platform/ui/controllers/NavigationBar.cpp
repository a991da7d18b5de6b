/*
 * Shows the top item of a stack that is handed over whole through setItems(). The top item's
 * changed signal runs refresh(), which fills the title and buttons again and then lays them out.
 * Changes to the colour or picture take another path: they repaint the bar and emit
 * backdropChanged, so a second widget that draws its part through paintBackdrop() can follow. Taps
 * leave through onBack or a bar button item's action, and the bar itself never alters the stack.
 */
#include "platform/ui/controllers/NavigationBar.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

#include <QPainter>

#include <algorithm>

namespace ui {

NavigationBar::NavigationBar(QWidget *parent)
    : View(parent), m_titleLabel(new Label(this)), m_backButton(new Button(this)),
      m_leftButton(new Button(this)), m_rightButton(new Button(this)) {
    m_titleLabel->setPixelFont(17, true);
    m_titleLabel->setTextColor(Qt::black);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    for (Button *b : {m_backButton, m_leftButton, m_rightButton}) {
        b->setTitleColor(m_tint);
        b->setTitleColor(m_tint.lighter(160), ControlState::Highlighted);
        b->setPixelFont(17);
        b->hide();
    }
    // onBack is read at the tap, so it may be set after construction; with none set the tap does
    // nothing.
    connect(m_backButton, &Button::touchUpInside, this, [this] {
        if (onBack)
            onBack();
    });
    // The bar takes the taps in its strip so they never reach the content beneath.
    setAttribute(Qt::WA_NoMousePropagation);
}

void NavigationBar::setItems(const QList<NavigationItem *> &items) {
    m_items.clear();
    for (NavigationItem *i : items)
        m_items << i;
    // For items A, B, C the top is C and the back item is B. A single item has no back item, and
    // an empty list clears both.
    m_top = items.isEmpty() ? nullptr : items.last();
    m_back = items.size() > 1 ? items.at(items.size() - 2) : nullptr;
    // Otherwise the former top item would go on refreshing the bar after it is covered or popped.
    disconnect(m_topConnection);
    if (m_top)
        m_topConnection = connect(m_top, &NavigationItem::changed, this, [this] { refresh(); });
    refresh();
}

void NavigationBar::setBackIndicatorImage(const QPixmap &pm) {
    m_backImage = pm;
    refresh();
}

void NavigationBar::setBarTintColor(const QColor &c) {
    m_barColor = c;
    update();
    emit barColorChanged(c);
    emit backdropChanged();
}

void NavigationBar::setTransparent(bool transparent) {
    m_transparent = transparent;
    update();
    emit backdropChanged();
}

void NavigationBar::setBackgroundImage(const QPixmap &pm) {
    m_backgroundImage = pm;
    update();
    emit backdropChanged();
}

void NavigationBar::setBackgroundImageAlpha(qreal alpha) {
    m_backgroundAlpha = std::clamp<qreal>(alpha, 0, 1);
    update();
    emit backdropChanged();
}

void NavigationBar::setLeftFixedSpace(qreal points) {
    m_leftSpace = points;
    layoutSubviews();
}

void NavigationBar::setRightFixedSpace(qreal points) {
    m_rightSpace = points;
    layoutSubviews();
}

namespace {
const char *const kLeftSpaceProp = "_ui_leftFixedSpace";
const char *const kRightSpaceProp = "_ui_rightFixedSpace";
} // namespace

// The space is kept as a property on the item, so it needs no bar yet. The signal makes the bar
// that has the item on top lay out again.
void NavigationBar::setLeftFixedSpace(NavigationItem *item, qreal points) {
    if (item) {
        item->setProperty(kLeftSpaceProp, points);
        emit item->changed();
    }
}

void NavigationBar::setRightFixedSpace(NavigationItem *item, qreal points) {
    if (item) {
        item->setProperty(kRightSpaceProp, points);
        emit item->changed();
    }
}

void NavigationBar::paintBackdrop(QPainter &p, const QRectF &backdrop) const {
    if (!m_transparent)
        p.fillRect(backdrop, m_barColor);
    if (!m_backgroundImage.isNull() && m_backgroundAlpha > 0) {
        // Restored afterwards so the opacity does not carry over to the hairline that paintEvent()
        // draws with the same painter.
        p.save();
        p.setOpacity(m_backgroundAlpha);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(backdrop, m_backgroundImage, QRectF(m_backgroundImage.rect()));
        p.restore();
    }
}

void NavigationBar::setTintColor(const QColor &c) {
    m_tint = c;
    for (Button *b : {m_backButton, m_leftButton, m_rightButton})
        b->setTitleColor(c);
}

void NavigationBar::setTitleColor(const QColor &c) {
    m_titleLabel->setTextColor(c);
}

void NavigationBar::configure(Button *b, const std::shared_ptr<BarButtonItem> &item) {
    // Each refresh connects again, so without this one tap would run the action several times, or
    // run an earlier item's action.
    b->disconnect(this);
    if (!item || item->customView) {
        b->hide();
        if (item && item->customView) {
            item->customView->setParent(this);
            item->customView->show();
        }
        return;
    }
    b->setTitle(item->title);
    b->setImage(item->image);
    // The connection must not keep the item alive. A tap after the item is gone does nothing,
    // while the locked copy holds it for the length of its action.
    std::weak_ptr<BarButtonItem> weak = item;
    connect(b, &Button::touchUpInside, this, [weak] {
        if (auto i = weak.lock(); i && i->action)
            i->action();
    });
    b->show();
}

void NavigationBar::refresh() {
    // m_titleView still names the view shown before; it is hidden only if the top item now has a
    // different one or none.
    if (m_titleView && (!m_top || m_top->titleView() != m_titleView))
        m_titleView->hide();
    m_titleView = m_top ? m_top->titleView() : nullptr;
    if (m_titleView) {
        m_titleView->setParent(this);
        m_titleView->show();
    }
    m_titleLabel->setText(m_top ? m_top->title() : QString());
    m_titleLabel->setVisible(!m_titleView);

    const bool hasLeft = m_top && m_top->leftBarButtonItem();
    configure(m_leftButton, hasLeft ? m_top->leftBarButtonItem() : nullptr);
    configure(m_rightButton, m_top ? m_top->rightBarButtonItem() : nullptr);

    // A left item takes the back button's place, as both sit at the leading edge.
    const bool showBack = m_back && !hasLeft && !(m_top && m_top->hidesBackButton());
    if (showBack) {
        const auto backItem = m_back->backBarButtonItem();
        m_backButton->setTitle(backItem ? backItem->title : m_back->title());
        m_backButton->setImage(m_backImage);
    }
    m_backButton->setVisible(showBack);
    // Comes after the visibility changes, because layout gives hidden buttons no room.
    layoutSubviews();
    update();
}

void NavigationBar::layoutSubviews() {
    const QRectF b = bounds();
    const qreal margin = 8;
    // Returns the distance from the bar's edge to the button's inner side, or 0 for a hidden
    // button.
    auto place = [&](Button *btn, bool left) {
        if (btn->isHidden())
            return 0.0;
        const qreal w = std::max<qreal>(44, btn->sizeThatFits().width() + 8);
        // A fixed space before the button moves it (a negative one towards the screen's edge).
        const char *prop = left ? kLeftSpaceProp : kRightSpaceProp;
        // A space set on the item wins even when it is 0, since the test is whether it was set at
        // all.
        const QVariant own = m_top ? m_top->property(prop) : QVariant();
        const qreal space = own.isValid() ? own.toReal() : (left ? m_leftSpace : m_rightSpace);
        // With the margin of 8, a space of -15 gives -7, which is held at 0, flush with the edge;
        // a space of 10 gives 18.
        const qreal edge = std::max<qreal>(0, margin + space);
        ui::setFrame(btn, QRectF(left ? edge : b.width() - edge - w, 0, w, b.height()));
        return w + edge;
    };
    qreal leftW = std::max(place(m_backButton, true), place(m_leftButton, true));
    qreal rightW = place(m_rightButton, false);
    // The wider side counts for both so the title stays centred: 60 on the left and 52 on the
    // right in a 320-point bar give a title from 68, 184 wide.
    const qreal side = std::max(leftW, rightW) + margin;
    const QRectF titleRect(side, 0, std::max<qreal>(0, b.width() - 2 * side), b.height());
    ui::setFrame(m_titleLabel, titleRect);
    if (m_titleView) {
        QRectF f = ui::frame(m_titleView);
        // A title view keeps the size it came with and is only centred.
        f.moveCenter(b.center());
        ui::setFrame(m_titleView, f);
    }
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // With the bar at y 20 the backdrop runs from -20 to 44, and the widget's clipping leaves the
    // bar's own part of it.
    const qreal above = std::max<qreal>(0, frame().y());
    paintBackdrop(p, QRectF(0, -above, width(), height() + above));
    if (!m_transparent)
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), QColor(0, 0, 0, 60));
}

} // namespace ui
