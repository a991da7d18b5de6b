/*
 * Turns a plain text message into its JSON body and back, leaving the sender part to the base
 * class.
 */
#include "platform/im/RCTextMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

std::shared_ptr<RCTextMessage> RCTextMessage::messageWithContent(const QString &content) {
    auto message = std::make_shared<RCTextMessage>();
    message->setContent(content);
    return message;
}

// Body: {"content": text, "user": {...}}, each key only when present.
QByteArray RCTextMessage::encode() const {
    QJsonObject body;
    putText(body, QStringLiteral("content"), m_content);
    writeSenderTo(body);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void RCTextMessage::decodeWithData(const QByteArray &data) {
    // Empty data leaves the earlier text in place, whereas bytes that are not a JSON object give
    // an empty object below and reset it to null.
    if (data.isEmpty())
        return;
    const QJsonObject body = QJsonDocument::fromJson(data).object();
    m_content = textOf(body, QStringLiteral("content"));
    readSenderFrom(body);
}
