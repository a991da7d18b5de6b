/*
 * Configures the paged event list and starts it from its reset state.
 */
#include "discovery/EventListViewModel.h"

EventListViewModel::EventListViewModel(QObject *parent)
    : ZVRecordListViewModel(ListAt::Data, Builder::JSONMapper, parent) {
    reset();
}
