#pragma once

#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"

#include <memory>

class AnchorItem;

// One live room (or its anchor) as the server's lists describe it. Built by the model base
// from list replies (the 18 mapped fields) and by the JSON-to-model mapper from the room
// information reply (every field). The watching history archives a subset of it.
class IdsFeedItem : public ZVModel, public ZVJumpItemProtocol {
    ZV_RECORD(IdsFeedItem)
    ZV_FIELD(QString, img, setImg)
    ZV_FIELD(QString, avatar, setAvatar)
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_FIELD(QString, room_name, setRoom_name)
    ZV_FIELD(QString, room_master, setRoom_master)
    ZV_FIELD(QString, game_id, setGame_id)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(QString, chatroom_id, setChatroom_id)
    ZV_FIELD(QString, online, setOnline)
    ZV_FIELD(QString, nick_name, setNick_name)
    ZV_FIELD(QString, column_id, setColumn_id)
    ZV_JUMP_FIELD(QString, url, setUrl)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
    ZV_FIELD(QString, game_name, setGame_name)
    ZV_FIELD(QString, vdoid, setVdoid)
    ZV_FIELD(QString, follow_number, setFollow_number)
    ZV_FIELD(double, lastPlayDate, setLastPlayDate)
    ZV_FIELD(QString, tag, setTag)
    ZV_FIELD(QString, tag_color, setTag_color)
    ZV_FIELD(QString, acc_id, setAcc_id)
    ZV_FIELD(QString, followed, setFollowed)
    ZV_FIELD(QString, master_detail, setMaster_detail)
    ZV_FIELD(QString, roomt_id, setRoomt_id)
    ZV_FIELD(qint64, vdo_status, setVdo_status)
public:
    static QString tableName() { return QStringLiteral("ids_feed_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("img"); }
    QString modelPrimaryKey() const override { return QStringLiteral("img"); }

    // Equal to another feed record with the same jump id, else the same column id, else the
    // same account id. This is not an equivalence (a record without ids is not even equal to
    // itself) and it disagrees with hash(): never key a hashed container by feed records.
    bool isEqual(const ZVRecord *other) const override;

    // A new anchor record made from this room's anchor fields, each time it is asked for
    // (defined with the anchor record, app/session/AnchorItem.cpp).
    std::shared_ptr<AnchorItem> anchor() const;
    QString friendlyOnlineString() const;

    // As a jump record: it has the url field, and the router titles screens with its title.
    bool offersUrl() const override { return true; }
    JumpRecordKind jumpRecordKind() const override { return JumpRecordKind::Feed; }
    QString jumpTitle() const override { return title(); }
    QString jumpRoomName() const override { return nick_name(); }
    QJsonObject jumpRecordJson() const override { return dataDictionary(); }
};
