/*
 * Converts a room line between its fields and JSON, and interprets its extra text. Encoding and
 * archiving share textsObject, and only the encoded body adds the sender. Decoding fills the raw
 * texts but does not parse the extra: modelExtraData has to run after it, since it needs both the
 * extra and the item id, and it may rewrite the content.
 */
#include "app/im/RCRichMessage.h"

#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "app/util/KQJSON.h"

#include <QJsonDocument>

namespace {
const QString kContent = QStringLiteral("content");
const QString kExtra = QStringLiteral("extra");
const QString kItemId = QStringLiteral("item_id");
const QString kAction = QStringLiteral("action");

} // namespace

// The three texts, as the body and the archive both carry them.
QJsonObject RCRichMessage::textsObject() const {
    QJsonObject object;
    putText(object, kContent, m_content);
    putText(object, kExtra, m_extra);
    putText(object, kItemId, m_itemID);
    return object;
}

std::shared_ptr<RCRichMessage> RCRichMessage::messageWithContent(const QString &content) {
    auto message = std::make_shared<RCRichMessage>();
    message->setContent(content);
    return message;
}

QByteArray RCRichMessage::encode() const {
    QJsonObject body = textsObject();
    writeSenderTo(body);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void RCRichMessage::decodeWithData(const QByteArray &data) {
    // Empty data leaves the fields as they were, unlike malformed data, which clears the three
    // texts.
    if (data.isEmpty())
        return;
    const QJsonObject body = QJsonDocument::fromJson(data).object();
    m_content = textOf(body, kContent);
    m_extra = textOf(body, kExtra);
    const QJsonValue item = body.value(kItemId);
    // A numeric 1001 is stored as the text "1001", so itemIdValue gives the same result for both
    // forms. Other JSON types give a null text.
    m_itemID = item.isString()   ? item.toString()
               : item.isDouble() ? ZVConvert::jsonNumberText(item).value_or(QString())
                                 : QString();
    readSenderFrom(body);
}

qint64 RCRichMessage::itemIdValue() const {
    return m_itemID.isNull() ? 0 : ZVConvert::leadingInteger(m_itemID);
}

void RCRichMessage::modelExtraData(const QString &currentUserId) {
    // An absent extra keeps the messageExtra already set, whereas text that is not a JSON object
    // drops it.
    if (m_extra.isNull())
        return;
    const QJsonDocument doc = kq_objectFromJSONString(m_extra);
    if (!doc.isObject()) {
        m_messageExtra.reset();
        return;
    }
    const QJsonObject object = doc.object();
    auto extra = ZVJSONMapper::modelWithJSON<RichMessageExtra>(object);
    // The item id, not the shape of "action", decides which type is mapped, so an action on
    // another item is ignored.
    const qint64 item = itemIdValue();
    if (extra && item == 1001 && object.contains(kAction)) {
        extra->setGiftAction(ZVRichMessageGiftAction::actionWithJSON(object.value(kAction)));
    } else if (extra && item == 201 && object.contains(kAction)) {
        auto action = ZVJSONMapper::modelWithJSON<ZVRichMessageSilenceAction>(object.value(kAction));
        extra->setSilenceAction(action);
        if (action && m_content.contains(QLatin1String("%s"))) {
            // With current user "42" and an action on user 42, "%s muted" becomes "你 muted"; for
            // user 43 it takes that user's name. The content itself changes, so a later encode or
            // archive carries the filled-in text.
            const bool aboutMe =
                !currentUserId.isEmpty() && ZVConvert::leadingInteger(currentUserId) == action->user_id();
            // A literal replacement: the text is a peer's, never a format.
            m_content.replace(QLatin1String("%s"), aboutMe ? QStringLiteral("你") : action->name());
        }
    }
    m_messageExtra = std::move(extra);
}

QJsonObject RCRichMessage::archiveObject() const {
    return textsObject();
}

std::shared_ptr<RCRichMessage> RCRichMessage::messageWithArchive(const QJsonObject &archive) {
    auto message = std::make_shared<RCRichMessage>();
    message->m_content = textOf(archive, kContent);
    message->m_extra = textOf(archive, kExtra);
    // The archive writes the id as text, so the numeric form that decoding accepts needs no
    // handling here.
    message->m_itemID = textOf(archive, kItemId);
    return message;
}
