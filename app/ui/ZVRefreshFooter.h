#pragma once

#include "platform/ui/lists/LoadMoreFooter.h"

#include <QPointer>

#include <functional>

class QObject;
class RXCustomRefreshView;
namespace ui {
class ScrollView;
}

// The paged lists' load-more footer in the app's look: a text, and while loading the spinner.
class ZVRefreshFooter : public ui::LoadMoreFooter {
    Q_OBJECT
public:
    explicit ZVRefreshFooter(std::function<void()> action = {});
    RXCustomRefreshView *pullRotationView();

protected:
    void stateDidChange(State previous, State now) override;

private:
    QPointer<RXCustomRefreshView> m_pullRotationView;
};

// How a paged list screen wires its footer (hidden until rows come; the action holds the screen
// weakly): addLoadMoreFooter(collectionView, this, [this] { loadMoreData(); }). When an answer
// arrives: footer->endRefreshing(), or footer->endRefreshingWithNoMoreData() after the last page,
// and footer->setHidden(rows.empty()); a reload first calls footer->resetNoMoreData().
// ui::loadMoreFooter(sv) finds it again.
ZVRefreshFooter *addLoadMoreFooter(ui::ScrollView *sv, QObject *screen, std::function<void()> action);
