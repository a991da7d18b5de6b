#pragma once

#include "app/net/ZVModel.h"

// The room part of a search hit. Built by the JSON-to-model mapper.
class SearchRoomItem : public ZVModel {
    ZV_RECORD(SearchRoomItem)
    ZV_FIELD(QString, master_id, setMaster_id)
    ZV_FIELD(QString, chatroom_id, setChatroom_id)
    ZV_FIELD(qint64, last_broad, setLast_broad)
    ZV_FIELD(qint64, online, setOnline)
    ZV_FIELD(qint64, status, setStatus)
    ZV_FIELD(qint64, vdoid, setVdoid)
    ZV_FIELD(QString, notice, setNotice)
    ZV_FIELD(qint64, x_online, setX_online)
    ZV_FIELD(qint64, vdo_status, setVdo_status)
    ZV_FIELD(QString, snapshot, setSnapshot)
};
