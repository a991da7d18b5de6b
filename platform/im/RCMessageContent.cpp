/*
 * Reads and writes what message bodies have in common: optional texts and the "user" object that
 * names the sender. Content types call these helpers from their own encode and decode.
 */
#include "platform/im/RCMessageContent.h"

void RCMessageContent::putText(QJsonObject &object, const QString &key, const QString &text) {
    // Null means absent, but an empty text is present and is written as "".
    if (!text.isNull())
        object.insert(key, text);
}

QString RCMessageContent::textOf(const QJsonObject &object, const QString &key) {
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : QString();
}

void RCMessageContent::writeSenderTo(QJsonObject &body) const {
    if (!m_senderUserInfo)
        return;
    QJsonObject user;
    putText(user, QStringLiteral("name"), m_senderUserInfo->name);
    putText(user, QStringLiteral("icon"), m_senderUserInfo->portraitUri);
    putText(user, QStringLiteral("id"), m_senderUserInfo->userId);
    body.insert(QStringLiteral("user"), user);
}

void RCMessageContent::readSenderFrom(const QJsonObject &body) {
    const QJsonValue user = body.value(QStringLiteral("user"));
    // A sender already set wins, so decoding into the same content again keeps the first one.
    if (!user.isObject() || m_senderUserInfo)
        return;
    const QJsonObject u = user.toObject();
    auto info = std::make_shared<RCUserInfo>();
    info->userId = textOf(u, QStringLiteral("id"));
    info->name = textOf(u, QStringLiteral("name"));
    m_senderUserInfo = std::move(info);
}
