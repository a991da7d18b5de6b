#pragma once

#include "app/net/ZVRecord.h"

// The sender of a gift inside a gift chat line. Built by the JSON-to-model mapper ("id" is
// the user id).
class GiftSenderModel : public ZVRecord {
    ZV_RECORD(GiftSenderModel)
    ZV_FIELD(qint64, age, setAge)
    ZV_FIELD(QString, acc_id, setAcc_id)
    ZV_FIELD(QString, avatar, setAvatar)
    ZV_FIELD(qint64, coin, setCoin)
    ZV_FIELD(qint64, cash, setCash)
    ZV_FIELD(QString, detail, setDetail)
    ZV_FIELD(QString, follow_number, setFollow_number)
    ZV_FIELD(qint64, gender, setGender)
    ZV_FIELD(qint64, userID, setUserID)
    ZV_FIELD(QString, nick_name, setNick_name)
    ZV_FIELD(qint64, is_master, setIs_master)
};
