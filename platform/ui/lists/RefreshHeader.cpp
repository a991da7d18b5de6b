#include "platform/ui/lists/RefreshHeader.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Label.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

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
    if (RefreshHeader *old = refreshHeader(sv); old && old != this)
        old->deleteLater();
    // A short list can be pulled too.
    sv->setAlwaysBounceVertical(true);
    attach(sv);
    connect(sv, &ScrollView::contentInsetChanged, this, [this] { place(); });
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
    const qreal y = -h - sv->contentOffset().y();
    ui::setFrame(this, QRectF(0, y, sv->bounds().width(), h));
    // The list's top inset is room under a bar that overlays it (a navigation bar, a translucent tab
    // strip): the header comes out from under that bar as it is pulled and never shows through it,
    // so at rest nothing of it is seen.
    const qreal barEdge = sv->contentInset().top() - m_addedInset;
    const int covered = int(std::ceil(std::clamp<qreal>(barEdge - y, 0, h)));
    const int width = int(std::ceil(sv->bounds().width()));
    if (covered <= 0)
        clearMask();
    else if (covered >= int(h))
        setMask(QRegion(0, int(std::ceil(h)) + 1, width, 1)); // outside the header: nothing of it shows
    else
        setMask(QRegion(0, covered, width, int(std::ceil(h)) - covered));
}

void RefreshHeader::scrollViewScrolled() {
    place();
    ScrollView *sv = scrollView();
    if (!sv || m_state == State::Refreshing)
        return;
    const qreal offsetY = sv->contentOffset().y();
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
    if (sv) {
        // The header stays in view while the work runs: the top inset makes room for it.
        m_addedInset = bounds().height();
        QMarginsF inset = sv->contentInset();
        inset.setTop(inset.top() + m_addedInset);
        sv->setContentInset(inset);
        if (scrollIntoView && !sv->isDragging())
            sv->setContentOffset({sv->contentOffset().x(), -inset.top()}, true);
    }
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
