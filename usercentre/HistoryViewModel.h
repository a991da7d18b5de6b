#pragma once

#include "app/net/ZVError.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class IdsFeedItem;

// The watching history as the history page shows it: the rooms opened on this device, newest
// first, one per room (at most GlobalAppService::kMaxPlayingHistory).
class HistoryViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;

    explicit HistoryViewModel(QObject *parent = nullptr);

    // The list of the last read; empty before the first and when nothing is stored.
    const QList<std::shared_ptr<IdsFeedItem>> &items() const { return m_items; }
    std::shared_ptr<IdsFeedItem> itemAt(qsizetype index) const;

    // Reads the stored history off the main thread (after the saves asked for before), then takes
    // it as `items` and calls the completion with no error, on the main thread. Reads answer in
    // the order they were asked. Nothing runs once the view model is gone.
    void reloadDataWith(Completion completion);

private:
    QList<std::shared_ptr<IdsFeedItem>> m_items;
};
