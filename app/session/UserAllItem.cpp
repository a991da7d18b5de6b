/*
 * Binds the login result's three nested records to their keys.
 */
#include "app/session/UserAllItem.h"

ZV_RECORD_CLASS(UserAllItem, nullptr, zvField(&UserAllItem::m_user, "user"),
                zvField(&UserAllItem::m_token, "token"), zvField(&UserAllItem::m_room, "room"))
