/*
 * Gives the load-more control its texts and swaps its label for a spinner while it loads. The base
 * class drives the states; stateDidChange only follows them, and the spinner is made the first
 * time it is asked for.
 */
#include "app/ui/ZVRefreshFooter.h"

#include "app/ui/RXCustomRefreshView.h"
#include "app/ui/ZVRefreshHeader.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Label.h"

ZVRefreshFooter::ZVRefreshFooter(std::function<void()> action) : ui::LoadMoreFooter(std::move(action)) {
    setTitle(QStringLiteral("上拉加载更多"), State::Idle);
    setTitle(QStringLiteral("正在加载..."), State::Loading);
    setTitle(QStringLiteral("没有更多了"), State::NoMoreData);
}

RXCustomRefreshView *ZVRefreshFooter::pullRotationView() {
    m_pullRotationView = zv_refreshSpinner(m_pullRotationView, this);
    return m_pullRotationView;
}

void ZVRefreshFooter::stateDidChange(State previous, State now) {
    // The base handles the change first, so that the visibility set below has the last word.
    ui::LoadMoreFooter::stateDidChange(previous, now);
    RXCustomRefreshView *spinner = pullRotationView();
    if (now == State::Loading) {
        stateLabel()->hide();
        spinner->startRefreshAnimation();
        spinner->show();
    } else {
        // Idle and no more data both come here, so the timer does not go on running behind a
        // hidden spinner.
        spinner->stopRefreshAnimation();
        spinner->hide();
        stateLabel()->show();
    }
}

ZVRefreshFooter *addLoadMoreFooter(ui::ScrollView *sv, QObject *screen, std::function<void()> action) {
    auto *footer = new ZVRefreshFooter(zv_weakAction(screen, std::move(action)));
    footer->attachTo(sv);
    footer->setHidden(true);
    return footer;
}
