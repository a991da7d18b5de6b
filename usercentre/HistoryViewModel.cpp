/*
 * Holds the result of the last history read and serves rows from it, with null for an index
 * outside the list.
 */
#include "usercentre/HistoryViewModel.h"

#include "app/GlobalAppService.h"
#include "app/net/IdsFeedItem.h"

HistoryViewModel::HistoryViewModel(QObject *parent) : QObject(parent) {}

std::shared_ptr<IdsFeedItem> HistoryViewModel::itemAt(qsizetype index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void HistoryViewModel::reloadDataWith(Completion completion) {
    GlobalAppService::manager().fetchPlayingHistoryListModelAsync(
        this, [this, completion](GlobalAppService::PlayingHistory history) {
            // A read that brings no list empties the rows and still completes without error.
            m_items = history.value_or(QList<std::shared_ptr<IdsFeedItem>>());
            if (completion)
                completion(std::nullopt);
        });
}
