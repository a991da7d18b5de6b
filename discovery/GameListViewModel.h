#pragma once

#include "discovery/GameItem.h"
#include "discovery/ZVRecordListViewModel.h"

// The paged game list from "/api/game", built by the model base's mapping: the download address
// comes from "ios_url" and the live count is never read.
class GameListViewModel : public ZVRecordListViewModel<GameItem> {
public:
    explicit GameListViewModel(QObject *parent = nullptr);

protected:
    QString path() const override { return QStringLiteral("/api/game"); }
};
