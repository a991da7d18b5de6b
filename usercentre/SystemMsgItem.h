#pragma once

#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"

#include <QJsonValue>

// One system message: its text, an optional picture, its time and an optional jump record the
// router can open. Built by the JSON-to-model mapper, each field from the key of its name. The
// record's own title is read but never shown: every message is titled "QuenlarkTV".
class SystemMsgItem : public ZVModel, public ZVJumpItemProtocol {
    ZV_RECORD(SystemMsgItem)
    ZV_FIELD(QString, id, setId)
    ZV_FIELD(QString, content, setContent)
    ZV_FIELD(QString, img, setImg)
    ZV_FIELD(QJsonValue, created_at, setCreated_at) // any form; not shown
    ZV_FIELD(double, created_time, setCreated_time) // seconds since 1970
    ZV_FIELD(bool, isNew, setIsNew)
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
    ZV_JUMP_FIELD(QString, url, setUrl)
public:
    static QString kTitle() { return QStringLiteral("QuenlarkTV"); }
    QString title() const { return kTitle(); }
    const QString &recordTitle() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // 1 for a message with a picture (the picture cell), else 0.
    int type() const { return m_img.isEmpty() ? 0 : 1; }
    QString friendlyCreatedTime() const;

    bool offersUrl() const override { return true; }

protected:
    QString m_title;
};
