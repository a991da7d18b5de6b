#pragma once

#include "app/net/ZVModel.h"
#include "player/VideoInfoItem.h"

// A refreshed live room of the older discovery layout, with its video formats under "video".
// It has no identifying field, so a record equals only itself.
// Kept with the other discovery records; no reply the program asks for is read into it today.
class RefreshLivingItem : public ZVModel {
    ZV_RECORD(RefreshLivingItem)
    ZV_FIELD(QString, detail, setDetail)
    ZV_FIELD(QString, img, setImg)
    ZV_FIELD(QString, info, setInfo)
    ZV_FIELD(QString, master, setMaster)
    ZV_FIELD(QString, masterhead, setMasterhead)
    ZV_FIELD(QString, online, setOnline)
    ZV_FIELD(QString, roomid, setRoomid)
    ZV_FIELD(QString, text, setText)
    ZV_FIELD(QString, url, setUrl)
    ZV_FIELD(QList<std::shared_ptr<VideoFormatItem>>, videos, setVideos)
public:
    static QString tableName() { return QStringLiteral("refresh_living_item"); }
};
