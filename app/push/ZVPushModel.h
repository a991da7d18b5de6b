#pragma once

#include "app/net/ZVRecord.h"
#include "app/router/ZVJumpItemProtocol.h"

// The system part of a push: the alert text shown in the app, the badge and the sound.
class ZVPushAPS : public ZVRecord {
    ZV_RECORD(ZVPushAPS)
    ZV_FIELD(QString, alert, setAlert)
    ZV_FIELD(qint64, badge, setBadge)
    ZV_FIELD(QString, sound, setSound)
};

// A push payload: where it leads and the new red-dot counts. It has no url field, so a web
// jump opens its jump_id.
class ZVPushModel : public ZVRecord, public ZVJumpItemProtocol {
    ZV_RECORD(ZVPushModel)
    ZV_FIELD(qint64, message_type, setMessage_type)
    ZV_FIELD(QString, push_channel, setPush_channel)
    ZV_FIELD(std::shared_ptr<ZVPushAPS>, aps, setAps)
    ZV_FIELD(qint64, notify_sys, setNotify_sys)
    ZV_FIELD(qint64, notify_broadcast, setNotify_broadcast)
    ZV_FIELD(bool, is_visible, setIs_visible)

public:
    const QString &jump_type() const override { return m_jump_type; }
    const QString &jump_id() const override { return m_jump_id; }
    void setJump_type(const QString &value) { m_jump_type = value; }
    void setJump_id(const QString &value) { m_jump_id = value; }

private:
    QString m_jump_type;
    QString m_jump_id;
};
