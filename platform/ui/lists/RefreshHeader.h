#pragma once

#include "platform/ui/lists/RefreshControl.h"

#include <QString>

namespace ui {

// Pull-to-refresh above a list. A screen makes one with its reload as the action and attaches it:
//   auto *header = new ui::RefreshHeader([this] { reloadData(); });
//   header->attachTo(collectionView);
// Pulling the list down past the header's height and letting go refreshes: the header stays in
// view (the scroll view's top inset grows by its height) and the action runs; when the answer
// arrives the screen calls endRefreshing(). beginRefreshing() does the same from code.
// States: Idle, Pulling (far enough: letting go refreshes), Refreshing.
class RefreshHeader : public RefreshControl {
    Q_OBJECT
public:
    enum class State { Idle, Pulling, Refreshing };
    static constexpr qreal kHeight = 54;

    explicit RefreshHeader(std::function<void()> action = {}, qreal height = kHeight);

    void attachTo(ScrollView *sv);
    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();

    void setTitle(const QString &text, State state);
    QString title(State state) const { return m_titles[int(state)]; }

signals:
    void stateChanged(ui::RefreshHeader::State state);

protected:
    // Subclasses show the state (the default puts its title into the label).
    virtual void stateDidChange(State previous, State now);
    // The scroll view's vertical offset while the list is pulled past its top edge.
    virtual void pulledTo(qreal contentOffsetY) { Q_UNUSED(contentOffsetY); }

    void scrollViewScrolled() override;
    void scrollViewEndedDragging() override;
    void place() override;

private:
    void setState(State s);
    void startRefreshing(bool scrollIntoView);

    State m_state = State::Idle;
    qreal m_addedInset = 0;
    QString m_titles[3];
};

// The header attached to a scroll view, or null.
RefreshHeader *refreshHeader(const ScrollView *sv);

} // namespace ui
