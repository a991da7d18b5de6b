#pragma once

#include "app/router/ZVJumpItemProtocol.h"

// The plain jump record, made from a launch address; its fields are set by name.
class ZVJumpItem : public ZVJumpItemProtocol {
public:
    const QString &jump_type() const override { return m_jumpType; }
    const QString &jump_id() const override { return m_jumpId; }
    bool offersUrl() const override { return true; }
    const QString &url() const override { return m_url; }
    QJsonObject jumpRecordJson() const override;

    void setJump_type(const QString &value) { m_jumpType = value; }
    void setJump_id(const QString &value) { m_jumpId = value; }
    void setUrl(const QString &value) { m_url = value; }
    // Sets the field named "jump_type", "jump_id" or "url"; answers false for any other name.
    bool setValueForKey(const QString &key, const QString &value);

private:
    QString m_jumpType;
    QString m_jumpId;
    QString m_url;
};
