/*
 * Ties the reward state's fields to their reply keys; the countdown starts from next_time minus
 * server_time, so the device's clock plays no part.
 */
#include "interaction/reward/WatchingRewardModel.h"

ZV_RECORD_CLASS(
    WatchingRewardModel, nullptr,
    zvField(&WatchingRewardModel::m_watchingRewardEnable, "watchingRewardEnable").json("enable"),
    zvField(&WatchingRewardModel::m_watchingRewardNextTime, "watchingRewardNextTime").json("next_time"),
    zvField(&WatchingRewardModel::m_watchingRewardValue, "watchingRewardValue").json("reward_value"),
    zvField(&WatchingRewardModel::m_watchingRewardServerTime, "watchingRewardServerTime").json("server_time"))
