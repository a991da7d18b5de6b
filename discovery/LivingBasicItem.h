/*
 * Declares a record made of text fields alone, so the audience count and the status also stay
 * strings until a reader converts them.
 */
#pragma once

#include "app/net/ZVModel.h"

// One room entry of a living category of the older discovery layout.
class LivingBasicItem : public ZVModel {
    ZV_RECORD(LivingBasicItem)
    ZV_FIELD(QString, column, setColumn)
    ZV_FIELD(QString, image, setImage)
    ZV_FIELD(QString, master, setMaster)
    ZV_FIELD(QString, online, setOnline)
    ZV_FIELD(QString, tag, setTag)
    ZV_FIELD(QString, tagcolor, setTagcolor)
    ZV_FIELD(QString, text, setText)
    ZV_FIELD(QString, url, setUrl)
    ZV_FIELD(QString, status, setStatus)
    ZV_FIELD(QString, roomid, setRoomid)
public:
    static QString tableName() { return QStringLiteral("living_basic_item"); }
    // Entries are identified by column, not by roomid; modelPrimaryKey below has to name the same
    // field.
    static QString tablePrimaryKey() { return QStringLiteral("column"); }
    QString modelPrimaryKey() const override { return QStringLiteral("column"); }
};
