#pragma once

#include "app/net/ZVRecord.h"

// The watching reward's state as the service sends it (the room's entry reply, each claim's
// reply). Built by the JSON-to-model mapper.
class WatchingRewardModel : public ZVRecord {
    ZV_RECORD(WatchingRewardModel)
    ZV_FIELD(bool, watchingRewardEnable, setWatchingRewardEnable)           // "enable"
    ZV_FIELD(qint64, watchingRewardNextTime, setWatchingRewardNextTime)     // "next_time", server seconds
    ZV_FIELD(qint64, watchingRewardValue, setWatchingRewardValue)           // "reward_value", coin
    ZV_FIELD(qint64, watchingRewardServerTime, setWatchingRewardServerTime) // "server_time"
};
