#pragma once

#include "app/session/RoomItem.h"
#include "app/session/TokenItem.h"
#include "app/session/UserItem.h"

#include <memory>

// The login result: the user, the login token and the user's own room.
class UserAllItem : public ZVRecord {
    ZV_RECORD(UserAllItem)
    ZV_FIELD(std::shared_ptr<UserItem>, user, setUser)
    ZV_FIELD(std::shared_ptr<TokenItem>, token, setToken)
    ZV_FIELD(std::shared_ptr<RoomItem>, room, setRoom)
};
