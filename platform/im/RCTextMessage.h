/*
 * Declares the plain text message, which holds one string and takes its sender handling from
 * RCMessageContent.
 */
#pragma once

#include "platform/im/RCMessageContent.h"

// The client's own plain text content: one text.
class RCTextMessage : public RCMessageContent {
public:
    // Static, so the type name can be had without an instance.
    static QString getObjectName() { return QStringLiteral("RC:TxtMsg"); }
    static std::shared_ptr<RCTextMessage> messageWithContent(const QString &content);

    QString objectName() const override { return getObjectName(); }
    RCMessagePersistent persistentFlag() const override { return MessagePersistent_ISCOUNTED; }
    QByteArray encode() const override;
    void decodeWithData(const QByteArray &data) override;

    const QString &content() const { return m_content; }
    void setContent(const QString &content) { m_content = content; }

private:
    // Null until set or decoded; encode() leaves out a null text.
    QString m_content;
};
