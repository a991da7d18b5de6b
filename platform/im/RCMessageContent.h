#pragma once

#include "platform/im/RCIMProtocol.h"
#include "platform/im/RCUserInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

// One kind of message body. A content type names itself, says how the service keeps it,
// and turns itself into body bytes and back. Decoding never fails: whatever cannot be read
// stays absent. A content belongs to one thread at a time; the client hands it over whole.
class RCMessageContent {
public:
    virtual ~RCMessageContent() = default;

    virtual QString objectName() const = 0;
    virtual RCMessagePersistent persistentFlag() const = 0;
    virtual QByteArray encode() const = 0;
    virtual void decodeWithData(const QByteArray &data) = 0;

    // The sender, set by the sending side before sending; on arrival the client replaces its
    // id with the one the relay authenticated.
    const std::shared_ptr<RCUserInfo> &senderUserInfo() const { return m_senderUserInfo; }
    void setSenderUserInfo(std::shared_ptr<RCUserInfo> info) { m_senderUserInfo = std::move(info); }

protected:
    // The body's "user" object: {"id", "name", "icon"}, each key only when present; written
    // only when there is a sender.
    void writeSenderTo(QJsonObject &body) const;
    // Gives a content without a sender one from the body's "user" ("id" and "name"; the
    // picture is not taken from peers).
    void readSenderFrom(const QJsonObject &body);
    // Body helpers: a text is written only when present; a key that holds no text reads absent.
    static void putText(QJsonObject &object, const QString &key, const QString &text);
    static QString textOf(const QJsonObject &object, const QString &key);

private:
    std::shared_ptr<RCUserInfo> m_senderUserInfo;
};

using RCMessageContentFactory = std::function<std::shared_ptr<RCMessageContent>()>;
