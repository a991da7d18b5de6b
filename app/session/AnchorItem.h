#pragma once

#include "app/session/UserItem.h"
#include "usercentre/XXGameItem.h"

// The anchor record: a user with the anchor's room, live state and follow state. Shared by
// reference between the room's banner, the follow button and the anchor page.
class AnchorItem : public UserItem {
    ZV_RECORD(AnchorItem)
    ZV_FIELD(bool, followed, setFollowed)
    ZV_FIELD(bool, caution, setCaution)
    ZV_FIELD(QString, game_name, setGame_name)
    ZV_FIELD(QString, room_id, setRoom_id)
    ZV_FIELD(QString, master_id, setMaster_id)
    ZV_FIELD(qint64, room_status, setRoom_status)
    ZV_FIELD(qint64, vdo_status, setVdo_status)
    ZV_FIELD(QString, room_detail, setRoom_detail)
    ZV_FIELD(QList<std::shared_ptr<XXGameItem>>, playlist, setPlaylist) // the games played, in server order
public:
    bool isLiving() const { return m_vdo_status == 1; }
    bool isAnchor() const override;
    // Equal to a record of this class (or a subclass) with the same present id.
    bool isEqual(const ZVRecord *other) const override;
};
