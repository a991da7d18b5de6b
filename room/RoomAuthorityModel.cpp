/*
 * Lists the fields of the room-entry record and answers whether an id is the master's or a
 * manager's. The two checks differ because the master's id is kept as text and a manager's as an
 * integer.
 */
#include "room/RoomAuthorityModel.h"

#include "app/net/ZVConvert.h"

ZV_RECORD_CLASS(RoomAuthorityModel, nullptr, zvField(&RoomAuthorityModel::m_blacklist_list, "blacklist_list"),
                zvField(&RoomAuthorityModel::m_silence_list, "silence_list"),
                zvField(&RoomAuthorityModel::m_manager_list, "manager_list"),
                zvField(&RoomAuthorityModel::m_room_permission, "room_permission"),
                zvField(&RoomAuthorityModel::m_silence_status, "silence_status"),
                zvField(&RoomAuthorityModel::m_watching_reward_status, "watching_reward_status"),
                zvField(&RoomAuthorityModel::m_master, "master"))

bool RoomAuthorityModel::isMasterWithUID(const QString &uid) const {
    return !uid.isEmpty() && m_master && !m_master->masterID().isEmpty() && m_master->masterID() == uid;
}

bool RoomAuthorityModel::isManagerWithUID(const QString &uid) const {
    const std::optional<qint64> id = ZVConvert::strictInteger(uid);
    // A uid of "0" stops here, so a manager entry whose user_id is 0 is not matched.
    if (!id || *id == 0)
        return false;
    for (const auto &manager : m_manager_list)
        if (manager && manager->user_id() == *id)
            return true;
    return false;
}
