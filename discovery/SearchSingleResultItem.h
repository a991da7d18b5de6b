#pragma once

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"
#include "discovery/SearchMasterItem.h"
#include "discovery/SearchRoomItem.h"
#include "discovery/SearchVdoidItem.h"

#include <memory>

// One search hit: where a tap leads, and its room, anchor and programme parts.
class SearchSingleResultItem : public ZVModel {
    ZV_RECORD(SearchSingleResultItem)
    ZV_FIELD(QString, jump_id, setJump_id)
    ZV_FIELD(QString, jump_type, setJump_type)
    ZV_FIELD(QString, jump, setJump)
    ZV_FIELD(std::shared_ptr<SearchRoomItem>, room, setRoom)
    ZV_FIELD(std::shared_ptr<SearchMasterItem>, master, setMaster)
    ZV_FIELD(std::shared_ptr<SearchVdoidItem>, vdoid, setVdoid)
public:
    // The feed record a room cell shows and the router opens: picture, title, anchor, viewers and
    // the time of the last broadcast from the parts, the tag "直播" while live, the hit's jump.
    std::shared_ptr<IdsFeedItem> feedItem() const;
};
