/*
 * Lists the role fields and tests the role text: "manager" passes, while "Manager" or an empty
 * role does not.
 */
#include "room/RoomAuthorityPermissionModel.h"

ZV_RECORD_CLASS(RoomAuthorityPermissionModel, nullptr, zvField(&RoomAuthorityPermissionModel::m_role, "role"),
                zvField(&RoomAuthorityPermissionModel::m_role_title, "role_title"))

bool RoomAuthorityPermissionModel::isRootRole() const {
    return m_role == QLatin1String("master") || m_role == QLatin1String("manager");
}
