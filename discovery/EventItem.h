#pragma once

#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"

// A match or tournament of a game: the columns screen's event cells, the event list and the
// router (jump type "40" opens its rooms). Built by the JSON-to-model mapper wherever it is
// built, so `game_name` is read although the model base's mapping leaves it out. Two events are
// equal when their pictures are.
class EventItem : public ZVModel, public ZVJumpItemProtocol {
    ZV_RECORD(EventItem)
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
    ZV_FIELD(QString, style, setStyle)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(QString, start_time, setStart_time)
    ZV_FIELD(QString, end_time, setEnd_time)
    ZV_FIELD(QString, img, setImg)
    ZV_FIELD(QString, event_id, setEvent_id)
    ZV_FIELD(QString, game_name, setGame_name)
    ZV_FIELD(qint64, status, setStatus)
public:
    // Match states.
    enum Status : qint64 { StatusStart = 0, StatusEnd = 2 };

    static QString tableName() { return QStringLiteral("column_feed_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("img"); }
    QString modelPrimaryKey() const override { return QStringLiteral("img"); }

    // The list cell's time line: the start time followed by "开始" (just "开始" without one).
    QString startText() const;

    JumpRecordKind jumpRecordKind() const override { return JumpRecordKind::Event; }
    QString jumpTitle() const override { return title(); }
    QJsonObject jumpRecordJson() const override;
};
