/*
 * Binds the four silence fields to reply keys of the same names; the times and flags are stored
 * without being interpreted here.
 */
#include "room/RoomAuthoritySilenceStatusModel.h"

ZV_RECORD_CLASS(RoomAuthoritySilenceStatusModel, nullptr,
                zvField(&RoomAuthoritySilenceStatusModel::m_expire_time, "expire_time"),
                zvField(&RoomAuthoritySilenceStatusModel::m_server_time, "server_time"),
                zvField(&RoomAuthoritySilenceStatusModel::m_silenced, "silenced"),
                zvField(&RoomAuthoritySilenceStatusModel::m_is_permanent, "is_permanent"))
