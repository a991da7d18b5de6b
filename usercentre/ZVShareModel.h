#pragma once

#include "app/net/ZVRecord.h"

// The share information of a room or an anchor, from the "data" object of "/api/share".
// Built by the JSON-to-model mapper (keys equal to the names).
class ZVShareModel : public ZVRecord {
    ZV_RECORD(ZVShareModel)
    ZV_FIELD(QString, url, setUrl) // the page being shared
    ZV_FIELD(QString, type, setType)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(QString, subtitle, setSubtitle)
    ZV_FIELD(QString, img, setImg) // the share picture's address
};
