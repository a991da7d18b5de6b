/*
 * Ties the reward settings to their JSON keys and unwraps the nested object before the mapper
 * reads it.
 */
#include "interaction/reward/RoomConfigModel.h"

#include "app/net/ZVJSONMapper.h"

#include <QJsonObject>

ZV_RECORD_CLASS(
    RoomConfigModel, nullptr,
    zvField(&RoomConfigModel::m_watchingRewardEnable, "watchingRewardEnable").json("enable"),
    zvField(&RoomConfigModel::m_watchingRewardInterval, "watchingRewardInterval").json("interval"),
    zvField(&RoomConfigModel::m_watchingRewardValue, "watchingRewardValue").json("value"))

std::shared_ptr<RoomConfigModel> RoomConfigModel::modelWithJSON(const QJsonValue &json) {
    // Anything but an object gives null here; an object without the key passes an undefined value
    // to the mapper.
    if (!json.isObject())
        return nullptr;
    // The mapper reads one level; the settings sit one level down.
    return ZVJSONMapper::modelWithJSON<RoomConfigModel>(
        json.toObject().value(QLatin1String("watchingReward")));
}
