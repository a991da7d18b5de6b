#pragma once

#include "platform/ui/lists/RefreshHeader.h"

#include <QPointer>

#include <functional>

class QObject;
class RXCustomRefreshView;
namespace ui {
class ScrollView;
}

// The lists' pull-to-refresh header in the app's look: a text, and while refreshing the spinning
// picture in its place (turned by the pull before).
class ZVRefreshHeader : public ui::RefreshHeader {
    Q_OBJECT
public:
    explicit ZVRefreshHeader(std::function<void()> action = {});
    // The spinner, made on first use (24 x 24, centred).
    RXCustomRefreshView *pullRotationView();

protected:
    void stateDidChange(State previous, State now) override;
    void pulledTo(qreal contentOffsetY) override;

private:
    QPointer<RXCustomRefreshView> m_pullRotationView;
};

// How a list screen wires its header (the action holds the screen weakly: it does nothing once
// `screen` is gone): addRefreshHeader(collectionView, this, [this] { reloadData(); }); when the
// answer arrives, header->endRefreshing(). ui::refreshHeader(sv) finds it again.
ZVRefreshHeader *addRefreshHeader(ui::ScrollView *sv, QObject *screen, std::function<void()> action);

// The action runs only while `screen` lives.
std::function<void()> zv_weakAction(QObject *screen, std::function<void()> action);
// The 24-point spinner of a header or footer, made once and given to the control.
RXCustomRefreshView *zv_refreshSpinner(RXCustomRefreshView *existing, ui::RefreshControl *control);
