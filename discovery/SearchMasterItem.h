#pragma once

#include "app/net/ZVModel.h"

// The anchor part of a search hit; `is_follow` is 1 while the user follows the anchor. Built by the
// JSON-to-model mapper.
class SearchMasterItem : public ZVModel {
    ZV_RECORD(SearchMasterItem)
    ZV_FIELD(qint64, last_login, setLast_login)
    ZV_FIELD(QString, mobile, setMobile)
    ZV_FIELD(qint64, status, setStatus)
    ZV_FIELD(QString, nick_name, setNick_name)
    ZV_FIELD(QString, avatar, setAvatar)
    ZV_FIELD(QString, source, setSource)
    ZV_FIELD(qint64, age, setAge)
    ZV_FIELD(qint64, gender, setGender)
    ZV_FIELD(qint64, follow_number, setFollow_number)
    ZV_FIELD(QString, detail, setDetail)
    ZV_FIELD(qint64, is_master, setIs_master)
    ZV_FIELD(qint64, coin, setCoin)
    ZV_FIELD(qint64, cash, setCash)
    ZV_FIELD(qint64, is_follow, setIs_follow)
};
