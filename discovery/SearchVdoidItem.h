#pragma once

#include "app/net/ZVModel.h"

// The programme part of a search hit. Built by the JSON-to-model mapper.
class SearchVdoidItem : public ZVModel {
    ZV_RECORD(SearchVdoidItem)
    ZV_FIELD(QString, vdo_name, setVdo_name)
    ZV_FIELD(qint64, room_id, setRoom_id)
    ZV_FIELD(qint64, status, setStatus)
    ZV_FIELD(qint64, column_id, setColumn_id)
    ZV_FIELD(qint64, start_time, setStart_time)
    ZV_FIELD(qint64, stop_time, setStop_time)
};
