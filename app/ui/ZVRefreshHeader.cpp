/*
 * Gives the pull-to-refresh control its texts and spinner, and holds two helpers the footer
 * shares: one makes the spinner, the other ties an action to a screen's lifetime. The pull
 * distance reaches the spinner through pulledTo, so a refresh starts spinning from the angle the
 * pull left.
 */
#include "app/ui/ZVRefreshHeader.h"

#include "app/ui/RXCustomRefreshView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Label.h"

RXCustomRefreshView *zv_refreshSpinner(RXCustomRefreshView *existing, ui::RefreshControl *control) {

    // Callers pass their QPointer, which is null before first use and again after the spinner is
    // destroyed; either way a new one is made.
    if (existing)
        return existing;
    auto *spinner = new RXCustomRefreshView(QRectF(0, 0, 24, 24));
    control->setIndicatorView(spinner);
    spinner->hide();
    return spinner;
}

std::function<void()> zv_weakAction(QObject *screen, std::function<void()> action) {
    QPointer<QObject> guard(screen);
    return [guard, action = std::move(action)] {
        // Tested at call time, as the screen may go after the action is stored; an empty action is
        // skipped too, since calling it would throw.
        if (guard && action)
            action();
    };
}

ZVRefreshHeader::ZVRefreshHeader(std::function<void()> action) : ui::RefreshHeader(std::move(action)) {
    setTitle(QStringLiteral("下拉刷新"), State::Idle);
    setTitle(QStringLiteral("松开刷新"), State::Pulling);
    setTitle(QStringLiteral("正在刷新..."), State::Refreshing);
}

RXCustomRefreshView *ZVRefreshHeader::pullRotationView() {
    m_pullRotationView = zv_refreshSpinner(m_pullRotationView, this);
    return m_pullRotationView;
}

void ZVRefreshHeader::stateDidChange(State previous, State now) {
    ui::RefreshHeader::stateDidChange(previous, now);
    RXCustomRefreshView *spinner = pullRotationView();
    // The pulling state matches neither branch, so label and spinner stay as they were.
    if (now == State::Refreshing) {
        stateLabel()->hide();
        spinner->show();
        spinner->startRefreshAnimation();
    } else if (now == State::Idle) {
        spinner->stopRefreshAnimation();
        stateLabel()->show();
        spinner->hide();
    }
}

void ZVRefreshHeader::pulledTo(qreal contentOffsetY) {
    pullRotationView()->rotationWithContentOffset(contentOffsetY);
}

ZVRefreshHeader *addRefreshHeader(ui::ScrollView *sv, QObject *screen, std::function<void()> action) {
    auto *header = new ZVRefreshHeader(zv_weakAction(screen, std::move(action)));
    header->attachTo(sv);
    return header;
}
