/*
 * Speaks the client side of the WebSocket protocol over a QTcpSocket. open() starts the TCP
 * connection, onTransportReady() sends the HTTP upgrade request, and onReadyRead() gathers bytes
 * in m_in, which readHandshake() and then readFrames() consume; handleFrame() joins the parts of a
 * message and emits it. m_state decides what each step may do, and it changes before the matching
 * signal goes out, so a slot sees the new state. Slots may call abort() or open() from within a
 * signal, so the parsing steps return false once the link is no longer Connected, and their
 * callers then leave the buffer alone.
 */
#include "platform/push/WebSocketLink.h"

#include "platform/foundation/DelayedCalls.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QtEndian>

#include <array>
#include <utility>

namespace {

constexpr int kOpContinuation = 0x0, kOpText = 0x1, kOpBinary = 0x2, kOpClose = 0x8, kOpPing = 0x9,
              kOpPong = 0xA;
constexpr quint16 kCloseProtocolError = 1002, kCloseWrongDatatype = 1007, kCloseTooMuchData = 1009;
// An answer to the opening handshake longer than this is not a web socket's.
constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;
// The connection and the handshake's answer together; a peer that takes the connection and never
// answers would otherwise hold the link in Connecting for good.
constexpr double kOpenSeconds = 10;
const QString kOpenDeadline = QStringLiteral("open");
// A peer gone without a word (a half-open connection, a stopped process) answers nothing: a ping
// goes out every kPingSeconds, and the link fails when no byte came back kAnswerSeconds after it.
constexpr double kPingSeconds = 20, kAnswerSeconds = 10;
// The names let onReadyRead() cancel the silence deadline while the next ping stays scheduled.
const QString kPing = QStringLiteral("ping"), kSilence = QStringLiteral("silence");

// The value the server must return for key: the protocol's fixed GUID is appended to the base64
// text as sent, not to the decoded bytes, and the SHA-1 of that is encoded in base64.
QByteArray acceptFor(const QByteArray &key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
        .toBase64();
}

// XORs data with the key's four bytes in turn, most significant first: with key 0x01020304 the
// byte at index 5 is XORed with 0x02. Doing it twice restores the data, so one function serves
// both directions. data has to start at the payload's first byte, or the key is out of step.
void mask(char *data, qsizetype size, quint32 key) {
    std::array<char, 4> k{};
    qToBigEndian(key, k.data());
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(data[i] ^ k[size_t(i % 4)]);
}

// True when the comma-separated header value holds token, in any case.
bool hasToken(const QByteArray &value, const QByteArray &token) {
    for (const QByteArray &part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

WebSocketLink::WebSocketLink(QObject *parent) : QObject(parent) {}

WebSocketLink::~WebSocketLink() = default;

void WebSocketLink::open(const QUrl &url) {
    abort();
    m_url = url;
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("ws")) {
        emit errorOccurred(QAbstractSocket::UnsupportedSocketOperationError);
        return;
    }
    m_state = QAbstractSocket::ConnectingState;
    m_transport = new QTcpSocket(this);
    QAbstractSocket *transport = m_transport;
    connect(transport, &QAbstractSocket::connected, this, &WebSocketLink::onTransportReady);
    connect(transport, &QIODevice::readyRead, this, &WebSocketLink::onReadyRead);
    connect(transport, &QAbstractSocket::disconnected, this, &WebSocketLink::onTransportGone);
    connect(transport, &QAbstractSocket::errorOccurred, this,
            [this, transport](QAbstractSocket::SocketError e) {
                // Refused or unreachable: the transport never was, or is no longer, connected and
                // says no more. Otherwise its disconnection follows.
                if (transport->state() == QAbstractSocket::UnconnectedState)
                    fail(e);
                else
                    emit errorOccurred(e);
            });
    // Armed before connecting, so one deadline covers both the TCP connection and the handshake;
    // readHandshake() cancels it on success.
    timeOutIn(QAbstractSocket::ConnectingState, kOpenSeconds, kOpenDeadline);
    transport->connectToHost(url.host(), quint16(url.port(80)));
}

void WebSocketLink::abort() {
    // A timer left from this connection could otherwise fire during the next one, which open()
    // starts on the same object.
    DelayedCalls::cancelAll(this);
    if (m_transport) {
        // Cut off first, so that aborting the transport does not come back through
        // onTransportGone() and emit disconnected().
        m_transport->disconnect(this);
        m_transport->abort();
        m_transport->deleteLater();
        m_transport = nullptr;
    }
    m_state = QAbstractSocket::UnconnectedState;
    m_handshakeSent = m_handshakeDone = m_closeSent = false;
    m_in.clear();
    m_message.clear();
    m_messageOpcode = -1;
}

qint64 WebSocketLink::sendTextMessage(const QString &message) {
    if (m_state != QAbstractSocket::ConnectedState)
        return -1;
    const QByteArray payload = message.toUtf8();
    sendFrame(kOpText, payload);
    return payload.size();
}

// Sends one ping and schedules itself again. The answer deadline (10 s) is shorter than the ping
// interval (20 s), so it has run out or been cancelled before the next ping sets it anew. A peer
// that vanishes right after answering the ping at 20 s is pinged at 40 s and given up at 50 s.
void WebSocketLink::keepAlive() {
    DelayedCalls::after(
        this, kPingSeconds,
        [this] {
            if (m_state != QAbstractSocket::ConnectedState)
                return;
            sendFrame(kOpPing, {});
            timeOutIn(QAbstractSocket::ConnectedState, kAnswerSeconds, kSilence);
            keepAlive();
        },
        kPing);
}

void WebSocketLink::timeOutIn(QAbstractSocket::SocketState state, double seconds, const QString &name) {
    DelayedCalls::after(
        this, seconds,
        [this, state] {
            // The state is compared with the one the deadline was set for, so a link that has
            // moved on is not failed.
            if (m_state == state)
                fail(QAbstractSocket::SocketTimeoutError);
        },
        name);
}

void WebSocketLink::onTransportReady() {
    m_transport->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_transport->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    QByteArray nonce(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes exactly. m_key keeps the encoded form because
    // readHandshake() checks the answer against it.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 4);
    m_key = nonce.toBase64();
    QByteArray resource = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (resource.isEmpty())
        resource = "/";
    if (m_url.hasQuery())
        resource += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets so that its colons are not taken for the port's: host ::1
    // with port 8080 gives [::1]:8080. The port is added only when the address names one.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (m_url.port() != -1)
        host += ':' + QByteArray::number(m_url.port());
    m_transport->write("GET " + resource + " HTTP/1.1\r\nHost: " + host +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key +
                       "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    m_handshakeSent = true;
}

void WebSocketLink::onTransportGone() {
    // Nothing is left to report when the link is already down.
    if (m_state == QAbstractSocket::UnconnectedState)
        return;
    goDown();
}

void WebSocketLink::goDown() {
    DelayedCalls::cancelAll(this);
    m_transport->disconnect(this);
    m_state = QAbstractSocket::UnconnectedState;
    emit disconnected();
}

// Ends the link on an error. The transport is cut off before its abort so that onTransportGone()
// does not report the same end again, and the state is Unconnected before errorOccurred() because
// PushConnection reads it there to tell a lost link from one still closing.
void WebSocketLink::fail(QAbstractSocket::SocketError error) {
    if (m_state == QAbstractSocket::UnconnectedState)
        return;
    DelayedCalls::cancelAll(this);
    m_transport->disconnect(this);
    m_transport->abort();
    m_state = QAbstractSocket::UnconnectedState;
    emit errorOccurred(error);
    emit disconnected();
}

void WebSocketLink::onReadyRead() {
    if (m_state == QAbstractSocket::ClosingState) {
        m_transport->readAll(); // nothing more is read once a close went out
        return;
    }
    const QByteArray read = m_transport->readAll();
    if (read.isEmpty())
        return;
    m_in += read;
    // Any bytes count as a sign of life, not only a pong.
    DelayedCalls::cancel(this, kSilence); // the peer is there
    if (!m_handshakeDone) {
        if (!m_handshakeSent || !readHandshake())
            return;
    }
    if (m_state == QAbstractSocket::ConnectedState)
        readFrames();
}

bool WebSocketLink::readHandshake() {
    // The answer may come in pieces; until the blank line arrives the bytes stay in m_in and the
    // next read searches again.
    const qsizetype end = m_in.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_in.size() > kMaxHandshakeBytes)
            fail(QAbstractSocket::ConnectionRefusedError);
        return false;
    }
    // Splitting at the line feed leaves a carriage return at each line's end, which simplified()
    // and trimmed() remove. "HTTP/1.1 101 Switching Protocols" gives "HTTP/1.1" and "101" as the
    // first two words.
    const QList<QByteArray> lines = m_in.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).simplified().split(' ');
    QByteArray upgrade, connection, accept, extensions, protocol;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
        if (colon < 0)
            continue;
        if (name == "upgrade")
            upgrade = value;
        else if (name == "connection")
            connection += ',' + value;
        else if (name == "sec-websocket-accept")
            accept = value;
        else if (name == "sec-websocket-extensions")
            extensions += value;
        else if (name == "sec-websocket-protocol")
            protocol += value;
    }
    // Nothing was asked for beyond the plain protocol: an extension or subprotocol picked
    // anyway would change the frames this side reads.
    if (!status.value(0).startsWith("HTTP/1.") || status.value(1) != "101" ||
        upgrade.compare("websocket", Qt::CaseInsensitive) != 0 || !hasToken(connection, "upgrade") ||
        accept != acceptFor(m_key) || !extensions.isEmpty() || !protocol.isEmpty()) {
        fail(QAbstractSocket::ConnectionRefusedError);
        return false;
    }
    // Only the answer is removed: frames that arrived in the same read stay in m_in, and
    // onReadyRead() goes on to readFrames() with them.
    m_in.remove(0, end + 4);
    DelayedCalls::cancel(this, kOpenDeadline);
    m_handshakeDone = true;
    m_state = QAbstractSocket::ConnectedState;
    // Started before connected() goes out, so a slot that calls abort() cancels the ping too.
    keepAlive();
    emit connected();
    return m_state == QAbstractSocket::ConnectedState;
}

// Takes each whole frame from m_in, with pos marking how far it got. An incomplete frame ends the
// loop and stays buffered, to be parsed again from its first byte when more arrives.
bool WebSocketLink::readFrames() {
    qsizetype pos = 0;
    for (;;) {
        const qsizetype available = m_in.size() - pos;
        if (available < 2)
            break;
        const auto *p = reinterpret_cast<const uchar *>(m_in.constData() + pos);
        const bool final = p[0] & 0x80;
        const int opcode = p[0] & 0x0F;
        const bool masked = p[1] & 0x80;
        quint64 length = p[1] & 0x7F;
        qsizetype header = 2;
        // Lengths up to 125 sit in the second byte; 126 means that two more bytes hold the length,
        // 127 that eight do. The bytes 81 7E 01 00 start a final text frame of 256 bytes with a
        // 4-byte header.
        if (length == 126) {
            if (available < 4)
                break;
            length = qFromBigEndian<quint16>(p + 2);
            header = 4;
        } else if (length == 127) {
            if (available < 10)
                break;
            length = qFromBigEndian<quint64>(p + 2);
            header = 10;
        }
        const bool control = opcode & 0x8;
        const bool knownOpcode =
            control ? (opcode == kOpClose || opcode == kOpPing || opcode == kOpPong)
                    : (opcode == kOpContinuation || opcode == kOpText || opcode == kOpBinary);
        // No extension was agreed, so the three reserved bits must be zero. Control frames may not
        // be split or exceed 125 bytes. Refusing a length with its top bit set also keeps the sum
        // below from overflowing.
        if ((p[0] & 0x70) != 0 || !knownOpcode || (length >> 63) != 0 ||
            (control && (!final || length > 125))) {
            closeWith(kCloseProtocolError);
            return false;
        }
        const quint64 partsSoFar = opcode == kOpContinuation ? quint64(m_message.size()) : 0;
        // Checked from the header alone, so an oversized message is refused before its payload is
        // buffered. The limit covers all parts together: with 262144 allowed, 200000 bytes so far
        // and a part of 70000 make 270000, and the link closes.
        if (!control && partsSoFar + length > quint64(m_maxMessageBytes)) {
            closeWith(kCloseTooMuchData);
            return false;
        }
        const qsizetype keyAt = header;
        if (masked)
            header += 4;
        // The first test keeps the subtraction from going negative. Past this point length fits in
        // what is buffered, so the casts to qsizetype lose nothing.
        if (available < header || quint64(available - header) < length)
            break; // the rest of the frame is still on its way
        QByteArray payload = m_in.mid(pos + header, qsizetype(length));
        if (masked)
            mask(payload.data(), payload.size(), qFromBigEndian<quint32>(p + keyAt));
        pos += header + qsizetype(length);
        if (!handleFrame(opcode, final, std::move(payload)))
            return false; // the buffer may be gone with the connection
    }
    m_in.remove(0, pos);
    return true;
}

bool WebSocketLink::handleFrame(int opcode, bool final, QByteArray payload) {
    // Control frames are dealt with before the message state is looked at, because they may arrive
    // between two parts of a message.
    switch (opcode) {
    case kOpPing:
        sendFrame(kOpPong, payload);
        return true;
    case kOpPong:
        return true;
    case kOpClose:
        // The peer closes: its code goes back, and the connection ends once that is written.
        closeWith(payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 0);
        return false;
    default:
        break;
    }
    // A continuation is right exactly when a message is under way, and a text or binary frame
    // exactly when none is, so the two sides must agree.
    if ((opcode == kOpContinuation) != (m_messageOpcode >= 0)) {
        closeWith(kCloseProtocolError); // a part with no message under way, or a message inside one
        return false;
    }
    if (opcode != kOpContinuation) {
        m_messageOpcode = opcode;
        m_message = std::move(payload);
    } else {
        m_message += payload;
    }
    if (!final)
        return true;
    // Both fields are emptied before the signal, so the next message starts afresh. The kind comes
    // from the first part, since the later ones carry only the continuation opcode.
    const QByteArray message = std::exchange(m_message, QByteArray());
    const int kind = std::exchange(m_messageOpcode, -1);
    if (kind == kOpText) {
        // Decoded only when whole, because a character's bytes may be split between two parts.
        // Stateless makes a sequence cut off at the very end count as an error.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder(message);
        if (decoder.hasError()) {
            closeWith(kCloseWrongDatatype);
            return false;
        }
        emit textMessageReceived(text);
    }
    // A slot may have closed or reopened the link during the signal; readFrames() must then not
    // touch m_in.
    return m_state == QAbstractSocket::ConnectedState;
}

// Sends payload as one unsplit frame: 0x80 in the first byte marks it final, and in the second it
// marks it masked, as a client's frames have to be. The 14 bytes reserved are the largest header:
// 2, plus 8 of length, plus 4 of key.
void WebSocketLink::sendFrame(int opcode, const QByteArray &payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 14);
    frame.append(char(0x80 | opcode));
    const qsizetype size = payload.size();
    // The shortest form that fits is used: 300 bytes are written as 126 followed by 01 2C, and
    // 65536 is the first size to need eight bytes.
    if (size < 126) {
        frame.append(char(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.append(char(0x80 | 126));
        std::array<char, 2> length{};
        qToBigEndian(quint16(size), length.data());
        frame.append(length.data(), 2);
    } else {
        frame.append(char(0x80 | 127));
        std::array<char, 8> length{};
        qToBigEndian(quint64(size), length.data());
        frame.append(length.data(), 8);
    }
    const quint32 key = QRandomGenerator::global()->generate();
    std::array<char, 4> keyBytes{};
    qToBigEndian(key, keyBytes.data());
    frame.append(keyBytes.data(), 4);
    const qsizetype at = frame.size();
    frame.append(payload);
    mask(frame.data() + at, size, key);
    m_transport->write(frame);
}

// Sends a close frame once and lets the transport end; 0 stands for no code and gives an empty
// payload. No error is emitted here: the end is reported by disconnected(), through
// onTransportGone().
void WebSocketLink::closeWith(quint16 code) {
    if (m_closeSent || !m_transport)
        return;
    m_closeSent = true;
    QByteArray payload;
    if (code != 0) {
        payload.resize(2);
        qToBigEndian(code, payload.data());
    }
    sendFrame(kOpClose, payload);
    // Set before the transport is told to disconnect, since that can run goDown() within this
    // call, and the Unconnected state it sets has to stand.
    m_state = QAbstractSocket::ClosingState;
    // Written at once where the line takes it: the transport then ends now, and the link with it.
    m_transport->flush();
    m_transport->disconnectFromHost();
}
