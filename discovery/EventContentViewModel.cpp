/*
 * Supplies a record list with the request path for one event, using the id kept at construction.
 */
#include "discovery/EventContentViewModel.h"

EventContentViewModel::EventContentViewModel(const QString &eventId, QObject *parent)
    : ZVRecordListViewModel(ListAt::Data, Builder::JSONMapper, parent), m_eventId(eventId) {}

QString EventContentViewModel::path() const {
    return ZVDiscoveryRequest::pathWithId(QStringLiteral("/api/event"), m_eventId);
}
