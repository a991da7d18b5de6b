/*
 * Shows a pull-down header above a scroll view's content and runs an action when the user lets go
 * after pulling far enough. Scrolling under a finger switches the state between Idle and Pulling;
 * the end of a drag in Pulling, or beginRefreshing(), moves it to Refreshing. From there
 * endRefreshing() leads back to Idle, so whoever supplies the action has to call it when the work
 * is done.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

RefreshHeader::RefreshHeader(std::function<void()> action, qreal height)
    : RefreshControl(height, std::move(action)) {
    setObjectName(QStringLiteral("refreshHeader"));
    m_titles[int(State::Idle)] = QStringLiteral("Pull down to refresh");
    m_titles[int(State::Pulling)] = QStringLiteral("Release to refresh");
    m_titles[int(State::Refreshing)] = QStringLiteral("Refreshing...");
    stateLabel()->setText(m_titles[int(State::Idle)]);
}

void RefreshHeader::attachTo(ScrollView *sv) {
    if (!sv)
        return;
    // Attaching the same header again must not delete it, hence the comparison with this.
    if (RefreshHeader *old = refreshHeader(sv); old && old != this)
        old->deleteLater();
    // A short list can be pulled too.
    sv->setAlwaysBounceVertical(true);
    attach(sv);
}

void RefreshHeader::setTitle(const QString &text, State state) {
    m_titles[int(state)] = text;
    if (state == m_state)
        stateLabel()->setText(text);
}

void RefreshHeader::place() {
    ScrollView *sv = scrollView();
    if (!sv)
        return;
    // Just above the content's top edge, moving with it.
    const qreal h = bounds().height();
    ui::setFrame(this, QRectF(0, -h - sv->contentOffset().y(), sv->bounds().width(), h));
}

void RefreshHeader::scrollViewScrolled() {
    place();
    ScrollView *sv = scrollView();
    if (!sv || m_state == State::Refreshing)
        return;
    const qreal offsetY = sv->contentOffset().y();
    // The distance past the resting position: with a top inset of 64 and an offset of -100 it is
    // 36. A bounce without a finger stops at the check below and leaves the state alone.
    const qreal pulled = -sv->contentInset().top() - offsetY;
    if (!sv->isDragging())
        return;
    if (pulled > 0)
        pulledTo(offsetY);
    const qreal h = bounds().height();
    if (m_state == State::Idle && pulled > h)
        setState(State::Pulling);
    else if (m_state == State::Pulling && pulled <= h)
        setState(State::Idle);
}

void RefreshHeader::scrollViewEndedDragging() {
    if (m_state == State::Pulling)
        startRefreshing(false);
}

void RefreshHeader::beginRefreshing() {
    if (m_state == State::Refreshing)
        return;
    startRefreshing(true);
}

void RefreshHeader::startRefreshing(bool scrollIntoView) {
    ScrollView *sv = scrollView();
    // The added height is remembered so that endRefreshing() takes off exactly that much. An inset
    // of 64 and a 60-point header give 124.
    if (sv) {
        // The header stays in view while the work runs: the top inset makes room for it.
        m_addedInset = bounds().height();
        QMarginsF inset = sv->contentInset();
        inset.setTop(inset.top() + m_addedInset);
        sv->setContentInset(inset);
        if (scrollIntoView && !sv->isDragging())
            sv->setContentOffset({sv->contentOffset().x(), -inset.top()}, true);
    }
    // The state changes before the action runs, since endRefreshing() ignores calls outside
    // Refreshing and the action may finish at once.
    setState(State::Refreshing);
    runAction();
}

void RefreshHeader::endRefreshing() {
    if (m_state != State::Refreshing)
        return;
    ScrollView *sv = scrollView();
    if (sv) {
        QMarginsF inset = sv->contentInset();
        inset.setTop(inset.top() - m_addedInset);
        sv->setContentInset(inset);
        // Content already scrolled further down stays where it is.
        if (!sv->isDragging() && sv->contentOffset().y() < -inset.top())
            sv->setContentOffset({sv->contentOffset().x(), -inset.top()}, true);
    }
    m_addedInset = 0;
    setState(State::Idle);
}

void RefreshHeader::setState(State s) {
    if (s == m_state)
        return;
    const State previous = m_state;
    m_state = s;
    stateDidChange(previous, s);
    emit stateChanged(s);
}

void RefreshHeader::stateDidChange(State, State now) {
    stateLabel()->setText(m_titles[int(now)]);
}

RefreshHeader *refreshHeader(const ScrollView *sv) {
    return sv ? sv->findChild<RefreshHeader *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace ui
