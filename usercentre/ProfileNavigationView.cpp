/*
 * Builds a two-tab bar with an indicator under each tab and asks a delegate about taps. Taps and
 * setCurrentPage move the indicators through didSelectIndex, which touches nothing else. Taps
 * never write m_currentPage, so currentPage() changes only through setCurrentPage.
 */
#include "usercentre/ProfileNavigationView.h"

#include "app/ZVRedBadgeView.h"
#include "app/push/PushHandler.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"

namespace {

const QColor kIndicatorColour(246, 146, 0);
constexpr qreal kIndicatorWidth = 40;

ui::Button *tabButton(const QString &title, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setTitle(title);
    button->setPixelFont(16);
    button->setTitleColor(QColor(51, 51, 51));
    return button;
}

ui::ImageView *indicator(QWidget *parent) {
    auto *view = new ui::ImageView(parent);
    view->setBackgroundColor(kIndicatorColour);
    return view;
}

} // namespace

ProfileNavigationView::ProfileNavigationView(QWidget *parent) : ui::View(parent) {
    m_leftBtn = tabButton(QStringLiteral("关注"), this);
    m_rightBtn = tabButton(QStringLiteral("历史"), this);
    connect(m_leftBtn, &ui::Button::touchUpInside, this, &ProfileNavigationView::didSelectedLeft);
    connect(m_rightBtn, &ui::Button::touchUpInside, this, &ProfileNavigationView::didSelectedRight);
    m_leftIndicate = indicator(this);
    m_rightIndicate = indicator(this);
    m_bottomLine = new ui::ImageView(this);
    m_bottomLine->setBackgroundColor(QColor(205, 205, 205));
    m_redBadgeView = new ZVRedBadgeView(QRectF(0, 0, 8, 8), this);
    // A child hidden explicitly stays hidden when Qt shows its parent, so the dot does not appear
    // merely because the bar does.
    m_redBadgeView->hide();
    m_redBadgeView->bindValueOfModel(PushHandler::sharedHandler().redNofity(),
                                     QStringLiteral("notify_broadcast"));
    didSelectIndex(m_currentPage);
}

void ProfileNavigationView::layoutSubviews() {
    const QRectF b = bounds();
    const qreal half = b.width() / 2;
    ui::setFrame(m_leftBtn, QRectF(0, 0, half, b.height()));
    ui::setFrame(m_rightBtn, QRectF(half, 0, half, b.height()));
    // At kHeight 60 the indicators span y 56 to 59, clear of the line at 59.5. For a width of 320,
    // half is 160, so they start at x 60 and 220.
    const qreal y = b.height() - 4;
    ui::setFrame(m_leftIndicate, QRectF((half - kIndicatorWidth) / 2, y, kIndicatorWidth, 3));
    ui::setFrame(m_rightIndicate, QRectF(half + (half - kIndicatorWidth) / 2, y, kIndicatorWidth, 3));
    ui::setFrame(m_bottomLine, QRectF(0, b.height() - 0.5, b.width(), 0.5));
    // Beside the following tab's title.
    m_redBadgeView->setFrame(QRectF(half / 2 + 20, b.height() / 2 - 12, 8, 8));
}

void ProfileNavigationView::setCurrentPage(qint64 page) {
    m_currentPage = page;
    didSelectIndex(page);
}

// Any index but 0 counts as the right tab, so one indicator shows whatever is passed.
void ProfileNavigationView::didSelectIndex(qint64 index) {
    ui::setAlpha(m_leftIndicate, index == 0 ? 1 : 0);
    ui::setAlpha(m_rightIndicate, index == 0 ? 0 : 1);
}

void ProfileNavigationView::didSelectedLeft() {
    // Without a delegate the tap goes through; with one, false leaves the indicators as they were.
    // The pointer is raw, so it must be reset before the delegate is destroyed.
    if (m_delegate && !m_delegate->didSelectIndex(0))
        return;
    didSelectIndex(0);
}

void ProfileNavigationView::didSelectedRight() {
    didSelectIndex(1);
    if (m_delegate && !m_delegate->didSelectIndex(1))
        return;
    didSelectIndex(1);
}
