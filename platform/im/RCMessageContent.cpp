#include "platform/im/RCMessageContent.h"

namespace {
void putText(QJsonObject &object, const char *key, const QString &text) {
    if (!text.isNull())
        object.insert(QLatin1String(key), text);
}

QString textOf(const QJsonObject &object, const char *key) {
    const QJsonValue v = object.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
} // namespace

void RCMessageContent::writeSenderTo(QJsonObject &body) const {
    if (!m_senderUserInfo)
        return;
    QJsonObject user;
    putText(user, "name", m_senderUserInfo->name);
    putText(user, "icon", m_senderUserInfo->portraitUri);
    putText(user, "id", m_senderUserInfo->userId);
    body.insert(QStringLiteral("user"), user);
}

void RCMessageContent::readSenderFrom(const QJsonObject &body) {
    const QJsonValue user = body.value(QStringLiteral("user"));
    if (!user.isObject() || m_senderUserInfo)
        return;
    const QJsonObject u = user.toObject();
    auto info = std::make_shared<RCUserInfo>();
    info->userId = textOf(u, "id");
    info->name = textOf(u, "name");
    m_senderUserInfo = std::move(info);
}
