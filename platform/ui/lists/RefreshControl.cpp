/*
 * Holds the part that a pull-to-refresh header and a load-more footer have in common: it joins a
 * scroll view, turns that view's signals into scrollViewScrolled(), scrollViewEndedDragging() and
 * place(), and centres an optional picture over the text.
 */
#include "platform/ui/lists/RefreshControl.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Label.h"

namespace ui {

RefreshControl::RefreshControl(qreal height, std::function<void()> action)
    : View(QRectF(0, 0, 0, std::max<qreal>(0, height))), m_action(std::move(action)),
      m_label(new Label(this)) {
    m_label->setTextAlignment(Qt::AlignCenter);
    m_label->setPixelFont(13);
    m_label->setTextColor(QColor(144, 144, 144));
}

void RefreshControl::setIndicatorView(QWidget *view) {
    // Giving the same view again must return here, or the lines below would delete the very view
    // being set.
    if (view == m_indicator)
        return;
    if (m_indicator)
        m_indicator->deleteLater();
    m_indicator = view;
    if (view)
        ui::addSubview(this, view);
    setNeedsLayout();
    layoutIfNeeded();
}

void RefreshControl::attach(ScrollView *sv) {
    if (!sv || sv == m_scrollView)
        return;
    // A control follows one scroll view at a time, so the old one's signals are cut before the new
    // one's are connected.
    if (m_scrollView)
        disconnect(m_scrollView, nullptr, this, nullptr);
    m_scrollView = sv;
    ui::addSubview(sv, this);
    connect(sv, &ScrollView::didScroll, this, [this] { scrollViewScrolled(); });
    connect(sv, &ScrollView::didEndDragging, this, [this] { scrollViewEndedDragging(); });
    connect(sv, &ScrollView::contentSizeChanged, this, [this] { place(); });
    connect(sv, &View::frameChanged, this, [this] { place(); });
    place();
}

void RefreshControl::runAction() {
    if (m_action)
        m_action();
}

void RefreshControl::layoutSubviews() {
    const QRectF b = bounds();
    ui::setFrame(m_label, b);
    if (m_indicator) {
        QRectF f = ui::frame(m_indicator);
        f.moveCenter(b.center());
        ui::setFrame(m_indicator, f);
    }
}

} // namespace ui
