#pragma once

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"

#include <QPointer>

#include <functional>

namespace ui {

class Label;

// What the pull-to-refresh header and the load-more footer share: the scroll view they watch, the
// action they start, a text and an optional activity picture centred in them. See RefreshHeader and
// LoadMoreFooter.
class RefreshControl : public View {
    Q_OBJECT
public:
    ScrollView *scrollView() const { return m_scrollView; }
    // The work to start (a reload, the next page); the screen ends it with endRefreshing().
    void setRefreshingAction(std::function<void()> action) { m_action = std::move(action); }

    Label *stateLabel() const { return m_label; }
    // A picture shown in the middle while refreshing (a spinner); the control owns it. Subclasses
    // show, hide and animate it as their state changes.
    QWidget *indicatorView() const { return m_indicator; }
    void setIndicatorView(QWidget *view);

protected:
    explicit RefreshControl(qreal height, std::function<void()> action);
    // Adds the control to `sv` (as a child of the scroll view, outside its content) and follows it.
    void attach(ScrollView *sv);
    void runAction();
    virtual void scrollViewScrolled() = 0;
    virtual void scrollViewEndedDragging() {}
    virtual void place() = 0;
    void layoutSubviews() override;

private:
    QPointer<ScrollView> m_scrollView;
    std::function<void()> m_action;
    Label *m_label;
    QPointer<QWidget> m_indicator;
};

} // namespace ui
