#pragma once

#include "platform/ui/lists/RefreshControl.h"

#include <QString>

namespace ui {

// Load-more below a paged list. A screen makes one with its next-page load as the action:
//   auto *footer = new ui::LoadMoreFooter([this] { loadMoreData(); });
//   footer->attachTo(collectionView);
//   footer->setHidden(true); // until the first page is in
// When the user scrolls the list to its end (the footer coming into view, or preloadDistance()
// points before) the footer starts loading and runs the action once; the screen then calls
// endRefreshing(), or endRefreshingWithNoMoreData() after the last page (the footer then stays
// quiet until resetNoMoreData()). A tap on the idle footer loads too. While shown, the footer
// adds its height to the scroll view's bottom inset.
class LoadMoreFooter : public RefreshControl {
    Q_OBJECT
public:
    enum class State { Idle, Loading, NoMoreData };
    static constexpr qreal kHeight = 44;

    explicit LoadMoreFooter(std::function<void()> action = {}, qreal height = kHeight);

    void attachTo(ScrollView *sv);
    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Loading; }
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    qreal preloadDistance() const { return m_preload; }
    void setPreloadDistance(qreal points) { m_preload = std::max<qreal>(0, points); }

    void setTitle(const QString &text, State state);
    QString title(State state) const { return m_titles[int(state)]; }

    void setVisible(bool visible) override;

signals:
    void stateChanged(ui::LoadMoreFooter::State state);

protected:
    virtual void stateDidChange(State previous, State now);

    void scrollViewScrolled() override;
    void place() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void setState(State s);
    void updateInset();

    State m_state = State::Idle;
    qreal m_addedInset = 0;
    qreal m_preload = 0;
    qreal m_lastOffsetY = 0;
    QString m_titles[3];
};

// The footer attached to a scroll view, or null.
LoadMoreFooter *loadMoreFooter(const ScrollView *sv);

} // namespace ui
