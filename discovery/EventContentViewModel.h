#pragma once

#include "app/net/IdsFeedItem.h"
#include "discovery/ZVRecordListViewModel.h"

// The live rooms of one event, from "/api/event/<id>" (built by the JSON-to-model mapper, so
// their tags come along). An empty or dotted id sends nothing and fails.
class EventContentViewModel : public ZVRecordListViewModel<IdsFeedItem> {
public:
    explicit EventContentViewModel(const QString &eventId, QObject *parent = nullptr);
    const QString &eventId() const { return m_eventId; }

protected:
    QString path() const override;

private:
    QString m_eventId;
};
