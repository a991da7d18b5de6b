#pragma once

#include "app/im/RichMessageExtra.h"
#include "platform/im/RCMessageContent.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// One line of a live room's chat room: chat, barrage, gift and notice traffic all travel as
// this content type. Body: the UTF-8 JSON object {"content", "extra" (a JSON object written as
// text), "item_id" (a decimal text), "user" {"id", "name", "icon"}}, each key only when present.
//
// Text from other viewers is data: nothing here treats it as a format or as markup.
class RCRichMessage : public RCMessageContent {
public:
    static QString getObjectName() { return QStringLiteral("RC:RichMsg"); }
    static std::shared_ptr<RCRichMessage> messageWithContent(const QString &content);

    QString objectName() const override { return getObjectName(); }
    RCMessagePersistent persistentFlag() const override { return MessagePersistent_ISCOUNTED; }
    QByteArray encode() const override;
    // Never fails: bytes that are not a JSON object leave every field absent; fields of the
    // wrong JSON type are absent too (an "item_id" sent as a number is read as its text).
    void decodeWithData(const QByteArray &data) override;

    const QString &content() const { return m_content; }
    void setContent(const QString &content) { m_content = content; }
    const QString &itemID() const { return m_itemID; }
    void setItemID(const QString &itemID) { m_itemID = itemID; }
    const QString &extra() const { return m_extra; }
    void setExtra(const QString &extra) { m_extra = extra; }
    const std::shared_ptr<RichMessageExtra> &messageExtra() const { return m_messageExtra; }
    void setMessageExtra(std::shared_ptr<RichMessageExtra> extra) { m_messageExtra = std::move(extra); }

    // The integer value of the item id text, read as the phone reads a number from text
    // (leading digits; 0 when absent or not a number).
    qint64 itemIdValue() const;

    // Parses `extra` into `messageExtra`: the gift action on item 1001, the silence action on
    // item 201, where each "%s" of the text becomes "你" when the action is about
    // currentUserId (compared as integers; an absent or empty id is nobody) and the silenced
    // user's name otherwise (the empty text when the action names nobody). The caller passes
    // the current user's id because this runs on the chat client's receive queue.
    void modelExtraData(const QString &currentUserId);

    // Keyed archive of the three texts ("content", "extra", "item_id"); the sender and the
    // parsed extra are not archived.
    QJsonObject archiveObject() const;
    static std::shared_ptr<RCRichMessage> messageWithArchive(const QJsonObject &archive);

private:
    QJsonObject textsObject() const;

    QString m_content;
    QString m_itemID;
    QString m_extra;
    std::shared_ptr<RichMessageExtra> m_messageExtra;
};
