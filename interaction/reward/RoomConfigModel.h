#pragma once

#include "app/net/ZVRecord.h"

#include <QJsonValue>

#include <memory>

// The room's reward settings under a nested "watchingReward" object ("enable", "interval",
// "value"). Nothing builds or reads it yet.
class RoomConfigModel : public ZVRecord {
    ZV_RECORD(RoomConfigModel)
    ZV_FIELD(bool, watchingRewardEnable, setWatchingRewardEnable)
    ZV_FIELD(qint64, watchingRewardInterval, setWatchingRewardInterval)
    ZV_FIELD(qint64, watchingRewardValue, setWatchingRewardValue)
public:
    // Reads the keys "watchingReward.enable", ".interval" and ".value" of the nested object.
    static std::shared_ptr<RoomConfigModel> modelWithJSON(const QJsonValue &json);
};
