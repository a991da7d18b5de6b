/*
 * Keeps a footer just below a scroll view's content and runs an action when the user nears the end
 * or taps it. Both ways go through beginRefreshing(), which acts only when idle, so one load runs
 * at a time until the screen ends it. The footer's share of the bottom inset is tracked apart from
 * the rest.
 */
#include "platform/ui/lists/LoadMoreFooter.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Label.h"

#include <QMouseEvent>

namespace ui {

LoadMoreFooter::LoadMoreFooter(std::function<void()> action, qreal height)
    : RefreshControl(height, std::move(action)) {
    setObjectName(QStringLiteral("loadMoreFooter"));
    m_titles[int(State::Idle)] = QStringLiteral("Tap or pull up to load more");
    m_titles[int(State::Loading)] = QStringLiteral("Loading...");
    m_titles[int(State::NoMoreData)] = QStringLiteral("No more");
    stateLabel()->setText(m_titles[int(State::Idle)]);
}

void LoadMoreFooter::attachTo(ScrollView *sv) {
    if (!sv)
        return;
    if (LoadMoreFooter *old = loadMoreFooter(sv); old && old != this)
        old->deleteLater();
    attach(sv);
    // Starting from the current offset keeps the first callback from taking the whole distance
    // scrolled so far for a movement.
    m_lastOffsetY = sv->contentOffset().y();
    updateInset();
}

void LoadMoreFooter::setTitle(const QString &text, State state) {
    m_titles[int(state)] = text;
    if (state == m_state)
        stateLabel()->setText(text);
}

void LoadMoreFooter::setVisible(bool visible) {
    RefreshControl::setVisible(visible);
    updateInset();
}

void LoadMoreFooter::updateInset() {
    ScrollView *sv = scrollView();
    if (!sv)
        return;
    const qreal want = isHidden() ? 0 : bounds().height();
    if (want == m_addedInset)
        return;
    QMarginsF inset = sv->contentInset();
    // Only the footer's share changes: with 20 set by others and 44 added here, hiding gives 64 +
    // 0 - 44 = 20.
    inset.setBottom(inset.bottom() + want - m_addedInset);
    // Recorded before the inset is set, so a scroll callback caused by that call already sees the
    // new share.
    m_addedInset = want;
    sv->setContentInset(inset);
}

void LoadMoreFooter::place() {
    ScrollView *sv = scrollView();
    if (!sv)
        return;
    // Just below the content's bottom edge, moving with it.
    ui::setFrame(this, QRectF(0, sv->contentSize().height() - sv->contentOffset().y(), sv->bounds().width(),
                              bounds().height()));
}

void LoadMoreFooter::scrollViewScrolled() {
    place();
    ScrollView *sv = scrollView();
    if (!sv)
        return;
    const qreal offsetY = sv->contentOffset().y();
    const qreal moved = offsetY - m_lastOffsetY;
    // Updated before the early returns, so movement during a load is not counted later.
    m_lastOffsetY = offsetY;
    // Only the user scrolling towards the end starts a load; a reload or a jump from code does not.
    if (m_state != State::Idle || isHidden() || moved <= 0 || !sv->isUserScrolling())
        return;
    // The footer's own inset does not count as covered space. At offset 400, height 600 and no
    // other inset this is 1000, which starts a load for content up to 1000 high, or 1100 with a
    // preload of 100.
    const qreal visibleBottom =
        offsetY + sv->bounds().height() - (sv->contentInset().bottom() - m_addedInset);
    if (visibleBottom >= sv->contentSize().height() - m_preload)
        beginRefreshing();
}

void LoadMoreFooter::beginRefreshing() {
    if (m_state != State::Idle)
        return;
    // The state changes before the action runs, so an action that ends the refresh at once leaves
    // the footer idle.
    setState(State::Loading);
    runAction();
}

void LoadMoreFooter::endRefreshing() {
    // This also leaves NoMoreData, not just Loading.
    setState(State::Idle);
}

void LoadMoreFooter::endRefreshingWithNoMoreData() {
    setState(State::NoMoreData);
}

void LoadMoreFooter::resetNoMoreData() {
    if (m_state == State::NoMoreData)
        setState(State::Idle);
}

void LoadMoreFooter::setState(State s) {
    if (s == m_state)
        return;
    const State previous = m_state;
    // Set before the hook and the signal, so state() already returns the new value in both.
    m_state = s;
    stateDidChange(previous, s);
    emit stateChanged(s);
}

void LoadMoreFooter::stateDidChange(State, State now) {
    stateLabel()->setText(m_titles[int(now)]);
}

void LoadMoreFooter::mousePressEvent(QMouseEvent *e) {
    // Accepting the press brings the release here; other buttons pass on to the parent.
    e->setAccepted(e->button() == Qt::LeftButton);
}

void LoadMoreFooter::mouseReleaseEvent(QMouseEvent *e) {
    // Releasing outside the footer cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        beginRefreshing();
}

LoadMoreFooter *loadMoreFooter(const ScrollView *sv) {
    return sv ? sv->findChild<LoadMoreFooter *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace ui
