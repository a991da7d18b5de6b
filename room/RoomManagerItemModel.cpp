/*
 * Binds user_id, the integer that RoomAuthorityModel::isManagerWithUID compares.
 */
#include "room/RoomManagerItemModel.h"

ZV_RECORD_CLASS(RoomManagerItemModel, nullptr, zvField(&RoomManagerItemModel::m_user_id, "user_id"))
