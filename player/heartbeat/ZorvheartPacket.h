#pragma once

#include "player/heartbeat/ZVZorvHeartModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The heartbeat wire format. Every packet starts with a 5-byte head: the type byte, a 16-bit
// counter and a 16-bit body length, both big-endian; the body follows.
namespace zorvheart {

constexpr int kHeadLength = 5;
constexpr char kRequestType = 0x01;
// Replies carry two numbers; anything much longer is not a reply and is refused before it
// is buffered.
constexpr int kMaxReplyBodyLength = 4096;

// The body of the first request of a connection: compact JSON with "room_id" and "dev_id",
// each left out when absent (a null text). Empty when it would not fit the 16-bit length.
QByteArray identityBody(const QString &roomId, const QString &deviceId);

// A request with the given counter and body. A body over 65535 bytes is not representable
// and is sent as an empty body.
QByteArray request(quint16 counter, const QByteArray &body = {});

// The body length of a head (bytes 3 and 4); the other head bytes are not read.
quint16 bodyLength(QByteArrayView head);

// The reply body as a record: valid UTF-8 holding a JSON object, else nothing.
std::optional<ZVZorvHeartModel> parseReplyBody(QByteArrayView body, QString *text = nullptr);

// Reads replies from a byte stream exactly by their lengths: at most one head and one body
// are held at a time, whatever the peer sends.
class ReplyReader {
public:
    enum class Event {
        None,           // more bytes are needed
        Reply,          // a reply was read; see reply()
        EmptyReply,     // a head announcing no body
        UnreadableBody, // a body that is not a JSON object; the stream goes on
        Oversized,      // a head announcing a body over the bound; the reader stops
    };

    // How many bytes the reader takes next (0 once it has stopped).
    qsizetype wanted() const;
    // Takes up to wanted() bytes from the front of `bytes`; *used says how many.
    Event take(QByteArrayView bytes, qsizetype *used);
    const ZVZorvHeartModel &reply() const { return m_reply; }
    const QString &replyText() const { return m_text; }
    bool stopped() const { return m_stopped; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    void reset();

private:
    QByteArray m_buffer;
    qsizetype m_bodyLength = -1; // -1 while reading a head
    bool m_stopped = false;
    ZVZorvHeartModel m_reply;
    QString m_text;
};

} // namespace zorvheart
