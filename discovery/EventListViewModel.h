#pragma once

#include "discovery/EventItem.h"
#include "discovery/ZVRecordListViewModel.h"

// The paged event list from "/api/event" (events built by the JSON-to-model mapper).
class EventListViewModel : public ZVRecordListViewModel<EventItem> {
public:
    explicit EventListViewModel(QObject *parent = nullptr);

protected:
    QString path() const override { return QStringLiteral("/api/event"); }
};
