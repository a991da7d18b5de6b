#pragma once

#include "app/net/ZVPageViewModel.h"
#include "discovery/IdsCategoryItem.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

// The hot list's pages from "/api/hotwar": the section of the first page, later pages merged
// into its rooms. Only the first page is cached.
class HotLivingViewModel : public QObject, public ZVPageViewModel {
    Q_OBJECT
public:
    static constexpr double kRefreshInterval = 300.0; // seconds between refreshes on appearing

    explicit HotLivingViewModel(QObject *parent = nullptr);

    // Nothing before the first reply and after every reset.
    const std::shared_ptr<IdsCategoryItem> &item() const { return m_item; }
    qsizetype rowCount() const { return m_item ? m_item->data().size() : 0; }

    void reset() override;
    // The completion runs exactly once, with the error or with nothing, also for a reply that
    // arrived after a reset (which changes nothing). Nothing runs once the view model is gone.
    void loadMoreDataWith(Completion completion) override;

    // Whether a hot list coming on screen should refresh now: true, and the time stamp moves to
    // now, when 300 s or more of wall time have passed since the last such refresh. One stamp
    // for every hot list of the process, starting at 0.
    static bool takeThrottledRefresh();
    static void resetThrottleForTesting();

    // Two rows show the same room: equal non-empty jump ids; rows without a jump id fall back to
    // equal non-empty column or account ids.
    static bool isSameRoom(const IdsFeedItem &a, const IdsFeedItem &b);

private:
    void parseResultData(const QJsonObject &body, qint64 sentOffset);

    std::shared_ptr<IdsCategoryItem> m_item;
};
