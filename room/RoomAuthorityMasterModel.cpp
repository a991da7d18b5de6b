/*
 * Binds three fields to reply keys; masterID is the one that needs its own key, since the reply
 * calls it "id".
 */
#include "room/RoomAuthorityMasterModel.h"

ZV_RECORD_CLASS(RoomAuthorityMasterModel, nullptr,
                zvField(&RoomAuthorityMasterModel::m_masterID, "masterID").json(QStringLiteral("id")),
                zvField(&RoomAuthorityMasterModel::m_is_master, "is_master"),
                zvField(&RoomAuthorityMasterModel::m_nick_name, "nick_name"))
