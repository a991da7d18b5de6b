/*
 * Configures the paged game list and starts it from its reset state.
 */
#include "discovery/GameListViewModel.h"

GameListViewModel::GameListViewModel(QObject *parent)
    : ZVRecordListViewModel(ListAt::Data, Builder::ModelMapping, parent) {
    reset();
}
