#pragma once

#include "room/RoomAuthorityBlackItemModel.h"
#include "room/RoomAuthorityMasterModel.h"
#include "room/RoomAuthorityPermissionModel.h"
#include "room/RoomAuthoritySilenceStatusModel.h"
#include "room/RoomManagerItemModel.h"

#include <QJsonValue>

#include <memory>

// The user's authority in a room, from the "data" object of "/live/room/enter". Built by the
// JSON-to-model mapper (keys equal to the names).
class RoomAuthorityModel : public ZVRecord {
    ZV_RECORD(RoomAuthorityModel)
    ZV_FIELD(QList<std::shared_ptr<RoomAuthorityBlackItemModel>>, blacklist_list, setBlacklist_list)
    ZV_FIELD(QList<std::shared_ptr<RoomAuthorityBlackItemModel>>, silence_list, setSilence_list)
    ZV_FIELD(QList<std::shared_ptr<RoomManagerItemModel>>, manager_list, setManager_list)
    ZV_FIELD(std::shared_ptr<RoomAuthorityPermissionModel>, room_permission, setRoom_permission)
    ZV_FIELD(std::shared_ptr<RoomAuthoritySilenceStatusModel>, silence_status, setSilence_status)
    // The watching-reward state as it came; the watching reward maps it into its own record.
    ZV_FIELD(QJsonValue, watching_reward_status, setWatching_reward_status)
    ZV_FIELD(std::shared_ptr<RoomAuthorityMasterModel>, master, setMaster)
public:
    // The id is the master's (compared as texts). An absent or empty id is nobody.
    bool isMasterWithUID(const QString &uid) const;
    // The id's integer value is one of the managers'. An id that is not a whole number, and an
    // entry without an id, match nothing.
    bool isManagerWithUID(const QString &uid) const;
};
