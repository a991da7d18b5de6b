/*
 * Builds heartbeat requests and reassembles replies from a byte stream that may be split anywhere.
 * The reader alternates between collecting a head and collecting the body that head announced, and
 * the same buffer serves both. One take() call never crosses from head to body, so a caller has to
 * advance by *used and call again while bytes remain. An oversized head halts the reader until
 * reset().
 */
#include "player/heartbeat/ZorvheartPacket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>

namespace zorvheart {

QByteArray identityBody(const QString &roomId, const QString &deviceId) {
    QJsonObject o;
    if (!roomId.isNull())
        o.insert(QLatin1String("room_id"), roomId);
    if (!deviceId.isNull())
        o.insert(QLatin1String("dev_id"), deviceId);
    // Ids are ASCII in practice; anything else goes out as UTF-8, the body's only sensible
    // reading on the other side.
    QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (body.size() > 0xFFFF)
        return {};
    return body;
}

QByteArray request(quint16 counter, const QByteArray &body) {
    const QByteArray payload = body.size() > 0xFFFF ? QByteArray() : body;
    // The payload is at most 65535 bytes here, so the narrowing loses nothing.
    const auto length = quint16(payload.size());
    QByteArray packet;
    packet.reserve(kHeadLength + payload.size());
    packet.append(kRequestType);
    // High byte first: counter 258 goes out as 1, then 2.
    packet.append(char(counter >> 8));
    packet.append(char(counter & 0xFF));
    packet.append(char(length >> 8));
    packet.append(char(length & 0xFF));
    packet.append(payload);
    return packet;
}

quint16 bodyLength(QByteArrayView head) {
    if (head.size() < kHeadLength)
        return 0;
    // Plain char may be signed, so without the quint8 casts a byte of 0x80 or more would
    // sign-extend and spoil the sum. Bytes 1 and 44 give 300.
    return quint16((quint8(head[3]) << 8) | quint8(head[4]));
}

std::optional<ZVZorvHeartModel> parseReplyBody(QByteArrayView body, QString *text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily; storing the result as a QString forces the conversion, without
    // which hasError() below would have nothing to report.
    const QString decoded = decoder.decode(body);
    if (text)
        *text = decoded;
    if (decoder.hasError())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toByteArray());
    if (!doc.isObject())
        return std::nullopt;
    return ZVZorvHeartModel::fromJson(doc.object());
}

qsizetype ReplyReader::wanted() const {
    if (m_stopped)
        return 0;
    // With 2 head bytes buffered this asks for 3 more.
    const qsizetype total = m_bodyLength < 0 ? kHeadLength : m_bodyLength;
    return total - m_buffer.size();
}

ReplyReader::Event ReplyReader::take(QByteArrayView bytes, qsizetype *used) {
    const qsizetype n = std::min(bytes.size(), wanted());
    *used = n;
    if (n <= 0)
        return Event::None;
    m_buffer.append(bytes.first(n));
    if (wanted() > 0)
        return Event::None;

    if (m_bodyLength < 0) {
        const quint16 length = bodyLength(m_buffer);
        m_buffer.clear();
        if (length == 0)
            return Event::EmptyReply;
        if (length > kMaxReplyBodyLength) {
            m_stopped = true;
            return Event::Oversized;
        }
        // From here the buffer collects the body; a non-negative length is what marks that state.
        m_bodyLength = length;
        m_buffer.reserve(length);
        return Event::None;
    }

    const std::optional<ZVZorvHeartModel> reply = parseReplyBody(m_buffer, &m_text);
    m_buffer.clear();
    // Going back to head state before the result is checked keeps the stream aligned after an
    // unreadable body. In that case m_reply keeps the previous reply, while m_text already holds
    // the new text.
    m_bodyLength = -1;
    if (!reply)
        return Event::UnreadableBody;
    m_reply = *reply;
    return Event::Reply;
}

void ReplyReader::reset() {
    m_buffer.clear();
    m_bodyLength = -1;
    m_stopped = false;
    m_reply = {};
    m_text.clear();
}

} // namespace zorvheart
