/*
 * Runs a chat relay for WebSocket clients on the loopback interface, with one JSON object per
 * message. A connect frame trades an issued token for a user id; until that succeeds, join, quit
 * and send are refused. A user's line passes the membership, silence and content checks before
 * deliver() fans it out, while notices, gifts and floods go to deliver() without them. Membership
 * is kept twice, in each peer's rooms and in m_rooms, and both sides must change together. Tokens,
 * silences and blacklists live in memory, apart from any connection.
 */
#include "sandbox/ChatRelay.h"

#include "platform/im/RCIMProtocol.h"
#include "sandbox/SandboxServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace {
const QString kRichType = QStringLiteral("RC:RichMsg");
const QString kTextType = QStringLiteral("RC:TxtMsg");
const QString kFloodSender = QStringLiteral("9000001");

// A missing key and a value of another type both give an empty string, so callers need only test
// for emptiness.
QString textOf(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QByteArray compact(const QJsonObject &o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// "item_id" as the client writes it: a decimal text (a bare number is taken too).
std::optional<qint64> itemIdOf(const QJsonObject &body) {
    const QJsonValue v = body.value(QLatin1String("item_id"));
    bool ok = false;
    qint64 id = 0;
    if (v.isString())
        id = v.toString().trimmed().toLongLong(&ok);
    else if (v.isDouble()) {
        // toInteger falls back to -1 for a fraction or a number out of range, and the comparison
        // then rejects it: 150.5 gives -1, which differs from 150.5, while 150 gives 150 and
        // passes.
        id = v.toInteger(-1);
        ok = double(id) == v.toDouble();
    }
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Checks a line from an ordinary user and strips what only the service may claim (the super
// manager's badge and name colour). Returns the code to answer, 0 when the line may go out.
int vetUserLine(const QString &objectName, QString &body) {
    // The limit counts UTF-8 bytes, not characters: a common Chinese character takes three.
    if (body.toUtf8().size() > rcim::kMaxBodyBytes)
        return RC_MSG_SIZE_OUT_OF_LIMIT;
    if (objectName == kTextType)
        return 0;
    if (objectName != kRichType)
        return RC_MSG_NOT_ALLOWED;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    if (!doc.isObject())
        return RC_BAD_REQUEST;
    QJsonObject object = doc.object();
    const std::optional<qint64> item = itemIdOf(object);
    // Users may send items 100 to 199. The numbers the relay writes on its own entry, silence,
    // blacklist and gift lines (200, 201, 202 and 1001) lie outside that range, so keep new
    // service items out of it too.
    if (!item || *item < 100 || *item > 199)
        return RC_MSG_NOT_ALLOWED;
    const QJsonValue extraText = object.value(QLatin1String("extra"));
    if (extraText.isString()) {
        // The extra value is JSON held as text, so it needs a second parse. Text that is not an
        // object parses to an empty one, which has neither key, and the line goes out as it came.
        QJsonObject extra = QJsonDocument::fromJson(extraText.toString().toUtf8()).object();
        if (extra.contains(QLatin1String("superId")) || extra.contains(QLatin1String("nickColor"))) {
            extra.remove(QStringLiteral("superId"));
            extra.remove(QStringLiteral("nickColor"));
            object.insert(QStringLiteral("extra"), QString::fromUtf8(compact(extra)));
            // The body is rewritten only when a key was removed; otherwise the client's own text
            // is forwarded with its spacing and key order intact.
            body = QString::fromUtf8(compact(object));
        }
    }
    return 0;
}

// The item number is written as decimal text and extra as JSON text inside a string, the forms
// vetUserLine reads, while user stays a nested object. An empty extra or user is left out
// altogether.
QString richBody(const QString &content, int itemId, const QJsonObject &extra, const QJsonObject &user = {}) {
    QJsonObject body{{"content", content}, {"item_id", QString::number(itemId)}};
    if (!extra.isEmpty())
        body.insert(QStringLiteral("extra"), QString::fromUtf8(compact(extra)));
    if (!user.isEmpty())
        body.insert(QStringLiteral("user"), user);
    return QString::fromUtf8(compact(body));
}
} // namespace

ChatRelay::ChatRelay(QObject *parent)
    : QObject(parent), m_server(new QWebSocketServer(QStringLiteral("zorv-chat-relay"),
                                                     QWebSocketServer::NonSecureMode, this)),
      m_appKey(QStringLiteral("q4zx9nd2vkw6p")), m_floodTimer(new QTimer(this)) {
    // of() finds the relay by this name among the server's direct children, so the two strings
    // must stay equal.
    setObjectName(QStringLiteral("chatRelay"));
    connect(m_server, &QWebSocketServer::newConnection, this, &ChatRelay::onNewConnection);
    m_floodTimer->setInterval(10);
    connect(m_floodTimer, &QTimer::timeout, this, &ChatRelay::floodTick);
}

ChatRelay::~ChatRelay() {
    // The sockets are children of the relay and are deleted by the QObject destructor, after the
    // members are gone. Cutting their signals first keeps a late disconnected from running onGone
    // on destroyed hashes.
    for (auto &peer : m_peers)
        peer->socket->disconnect(this);
}

ChatRelay *ChatRelay::of(SandboxServer &server) {
    return server.findChild<ChatRelay *>(QStringLiteral("chatRelay"), Qt::FindDirectChildrenOnly);
}

quint16 ChatRelay::listen(quint16 port) {
    // With port 0 the system picks a free port, so the caller gets the port really bound, not the
    // one it asked for.
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server->serverPort();
}

quint16 ChatRelay::port() const {
    return m_server->serverPort();
}

void ChatRelay::close() {
    m_server->close();
    // abort() can emit disconnected at once, and onGone then removes the entry from m_peers.
    // Looping over a copy keeps the iteration valid, and its shared pointers keep each peer alive
    // meanwhile.
    const auto peers = m_peers;
    for (const auto &peer : peers)
        peer->socket->abort();
}

QString ChatRelay::issueToken(const QString &userId, const QString &name) {
    QString token;
    // Four 32-bit random numbers, each padded to 8 hex digits, make a token of 32 characters:
    // 0x1a2b becomes "00001a2b". Without the padding the length would vary.
    for (int i = 0; i < 4; ++i)
        token +=
            QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    m_tokens.insert(token, userId);
    m_tokenOrder.enqueue(token);
    // A revoked token keeps its place in the queue until its turn comes; removing it from the hash
    // then does nothing.
    while (m_tokenOrder.size() > kMaxTokens)
        m_tokens.remove(m_tokenOrder.dequeue());
    if (!name.isEmpty())
        m_names.insert(userId, name);
    return token;
}

void ChatRelay::revokeTokens(const QString &userId) {
    // A token is looked up only at connect, so connections already accepted go on; disconnectUser
    // ends those.
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it.value() == userId ? m_tokens.erase(it) : std::next(it);
}

QString ChatRelay::nameOf(const QString &userId) const {
    const QString name = m_names.value(userId);
    return name.isEmpty() ? userId : name;
}

void ChatRelay::onNewConnection() {
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // The socket belongs to the server until here; from now on the relay owns it and onGone
        // deletes it.
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(rcim::kMaxFrameBytes);
        socket->setMaxAllowedIncomingFrameSize(rcim::kMaxFrameBytes);
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        // The handlers hold a plain pointer, which stays valid because onGone disconnects them
        // before it drops the peer from m_peers.
        Peer *p = peer.get();
        m_peers.insert(socket, peer);
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, p](const QByteArray &b) { onFrame(p, b); });
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, p](const QString &t) { onFrame(p, t.toUtf8()); });
        connect(socket, &QWebSocket::disconnected, this, [this, p] { onGone(p); });
    }
}

void ChatRelay::onGone(Peer *peer) {
    // m_rooms holds plain pointers, so the peer must leave each of its rooms before it is
    // destroyed, or deliver() would follow a dangling one.
    for (const QString &room : std::as_const(peer->rooms))
        m_rooms[room].remove(peer);
    QWebSocket *socket = peer->socket;
    socket->disconnect(this);
    // This runs inside the socket's own disconnected signal, so deletion has to wait for the event
    // loop.
    socket->deleteLater();
    m_peers.remove(socket); // the peer dies here
}

void ChatRelay::sendTo(Peer *peer, const QJsonObject &frame) {
    if (!m_unanswering)
        peer->socket->sendBinaryMessage(compact(frame));
}

void ChatRelay::ack(Peer *peer, const QJsonObject &frame, int code, const QJsonObject &more) {
    QJsonObject answer = more;
    // The fixed fields go in after the extra ones and win over any of the same name. The request's
    // seq is echoed so that the client can match the answer; a request without one gets an answer
    // without one.
    answer.insert(QStringLiteral("op"), rcim::kOpAck);
    answer.insert(QStringLiteral("seq"), frame.value(QLatin1String("seq")));
    answer.insert(QStringLiteral("code"), code);
    sendTo(peer, answer);
}

void ChatRelay::onFrame(Peer *peer, const QByteArray &bytes) {
    if (m_unanswering)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) {
        peer->socket->close(QWebSocketProtocol::CloseCodeProtocolError);
        return;
    }
    const QJsonObject frame = doc.object();
    const QString op = textOf(frame, "op");
    // Connect is the one operation handled before the user id check below, since it is what sets
    // that id.
    if (op == QLatin1String(rcim::kOpConnect)) {
        handleConnect(peer, frame);
        return;
    }
    if (peer->userId.isEmpty()) {
        ack(peer, frame, RC_NOT_CONNECTED);
        return;
    }
    if (op == QLatin1String(rcim::kOpJoin))
        handleJoin(peer, frame);
    else if (op == QLatin1String(rcim::kOpQuit))
        handleQuit(peer, frame);
    else if (op == QLatin1String(rcim::kOpSend))
        handleSend(peer, frame);
    else
        ack(peer, frame, RC_BAD_REQUEST);
}

void ChatRelay::handleConnect(Peer *peer, const QJsonObject &frame) {
    // A second connect is refused, so a connection keeps one user id for its whole life.
    if (!peer->userId.isEmpty()) {
        sendTo(peer, {{"op", rcim::kOpConnectError}, {"code", RC_BAD_REQUEST}});
        return;
    }
    if (textOf(frame, "appKey") != m_appKey) {
        sendTo(peer, {{"op", rcim::kOpConnectError}, {"code", RC_APP_KEY_INVALID}});
        return;
    }
    const QString userId = m_tokens.value(textOf(frame, "token"));
    if (userId.isEmpty()) {
        sendTo(peer, {{"op", rcim::kOpTokenIncorrect}});
        return;
    }
    peer->userId = userId;
    sendTo(peer, {{"op", rcim::kOpConnected}, {"userId", userId}});
}

void ChatRelay::handleJoin(Peer *peer, const QJsonObject &frame) {
    const QString room = textOf(frame, "chatroom");
    if (room.isEmpty()) {
        ack(peer, frame, RC_BAD_REQUEST);
        return;
    }
    if (isBlacklisted(room, peer->userId)) {
        ack(peer, frame, KICKED_FROM_CHATROOM, {{"joined", false}});
        return;
    }
    // No history is kept, so a join never brings earlier lines, whatever count asks for.
    peer->rooms.insert(room);
    m_rooms[room].insert(peer);
    // A silenced user still joins and receives lines; the code tells the client that sending is
    // forbidden. The answer goes out before the entry line, which the joiner gets as well.
    ack(peer, frame, isSilenced(room, peer->userId) ? FORBIDDEN_IN_CHATROOM : RC_SUCCESS, {{"joined", true}});
    deliver(room, kRichType,
            richBody(QStringLiteral("进入直播间"), 200, {{"userID", peer->userId}},
                     {{"id", peer->userId}, {"name", nameOf(peer->userId)}}),
            QString(), nullptr);
}

void ChatRelay::handleQuit(Peer *peer, const QJsonObject &frame) {
    const QString room = textOf(frame, "chatroom");
    peer->rooms.remove(room);
    m_rooms[room].remove(peer);
    ack(peer, frame, RC_SUCCESS);
}

void ChatRelay::handleSend(Peer *peer, const QJsonObject &frame) {
    const QString room = textOf(frame, "chatroom");
    // This also stops a blacklisted user, whom setBlacklisted takes out of the room.
    if (!peer->rooms.contains(room)) {
        ack(peer, frame, NOT_IN_CHATROOM);
        return;
    }
    if (isSilenced(room, peer->userId)) {
        ack(peer, frame, FORBIDDEN_IN_CHATROOM);
        return;
    }
    const QJsonValue content = frame.value(QLatin1String("content"));
    if (!content.isString()) {
        ack(peer, frame, RC_BAD_REQUEST);
        return;
    }
    QString body = content.toString();
    const QString objectName = textOf(frame, "objectName");
    if (const int code = vetUserLine(objectName, body)) {
        ack(peer, frame, code);
        return;
    }
    // The sender is the id authenticated at connect, whatever the frame claims. The sending
    // connection is skipped and gets the ack instead, but the user's other connections in the room
    // receive the line.
    deliver(room, objectName, body, peer->userId, peer);
    ack(peer, frame, RC_SUCCESS);
}

void ChatRelay::deliver(const QString &room, const QString &objectName, const QString &body,
                        const QString &senderId, const Peer *except) {
    const auto members = m_rooms.value(room);
    if (members.isEmpty() || m_unanswering)
        return;
    QJsonObject frame{{"op", rcim::kOpMessage},
                      {"conversationType", int(ConversationType_CHATROOM)},
                      {"targetId", room},
                      {"objectName", objectName},
                      {"content", body},
                      {"sentTime", QDateTime::currentMSecsSinceEpoch()},
                      {"left", 0}};
    if (!senderId.isEmpty())
        frame.insert(QStringLiteral("senderUserId"), senderId);
    const QByteArray bytes = compact(frame);
    for (Peer *peer : members) {
        if (peer == except)
            continue;
        // The line is lost for this peer alone and is not sent again later; the others in the room
        // still get it.
        if (peer->socket->bytesToWrite() > kMaxBacklogBytes) {
            ++m_droppedForBacklog;
            continue;
        }
        peer->socket->sendBinaryMessage(bytes);
    }
}

bool ChatRelay::isSilenced(const QString &room, const QString &userId) const {
    const auto users = m_silenced.value(room);
    const auto it = users.constFind(userId);
    if (it == users.cend())
        return false;
    // An end of 0 means no end. An expired silence stays in the hash and simply no longer counts.
    return it.value() == 0 || it.value() > QDateTime::currentMSecsSinceEpoch();
}

bool ChatRelay::isBlacklisted(const QString &room, const QString &userId) const {
    return m_blacklisted.value(room).contains(userId);
}

void ChatRelay::setSilenced(const QString &room, const QString &userId, bool silenced, qint64 seconds,
                            bool quiet) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The end is kept in milliseconds and sent in seconds: 60 seconds set at 1,000,000 ms end at
    // 1,060,000, sent as expire_time 1060. A lifted or permanent silence gives 0, and is_permanent
    // tells the two apart.
    const qint64 end = silenced && seconds > 0 ? now + seconds * 1000 : 0;
    if (silenced)
        m_silenced[room].insert(userId, end);
    else
        m_silenced[room].remove(userId);
    if (quiet)
        return;
    const QJsonObject action{
        {"active", silenced},        {"name", nameOf(userId)},    {"user_id", userId.toLongLong()},
        {"expire_time", end / 1000}, {"server_time", now / 1000}, {"is_permanent", silenced && seconds <= 0}};
    sendSystemLine(room, richBody(silenced ? QStringLiteral("%s被禁言了") : QStringLiteral("%s被解除禁言"),
                                  201, {{"userID", userId}, {"action", action}})
                             .toUtf8());
}

void ChatRelay::setBlacklisted(const QString &room, const QString &userId, bool blacklisted, bool quiet) {
    if (blacklisted) {
        m_blacklisted[room].insert(userId);
        // value() returns a copy, so removing peers from m_rooms inside the loop does not disturb
        // it. Every connection of the user leaves the room but stays open, and lifting the
        // blacklist does not bring it back in.
        for (Peer *peer : m_rooms.value(room)) {
            if (peer->userId == userId) {
                peer->rooms.remove(room);
                m_rooms[room].remove(peer);
            }
        }
    } else {
        m_blacklisted[room].remove(userId);
    }
    if (!quiet && blacklisted)
        sendSystemLine(
            room, richBody(nameOf(userId) + QStringLiteral("被拉黑了"), 202, {{"userID", userId}}).toUtf8());
}

void ChatRelay::sendSystemLine(const QString &room, const QByteArray &body, const QString &objectName) {
    deliver(room, objectName, QString::fromUtf8(body), QString(), nullptr);
}

void ChatRelay::sendGiftLine(const QString &room, const QString &content, const QJsonObject &action) {
    sendSystemLine(room, richBody(content, 1001, {{"action", action}}).toUtf8());
}

void ChatRelay::disconnectUser(const QString &userId) {
    const auto peers = m_peers;
    for (const auto &peer : peers)
        if (peer->userId == userId)
            peer->socket->abort();
}

int ChatRelay::memberCount(const QString &room) const {
    // Counts connections, so a user joined twice counts as two. value() adds no entry for an
    // unknown room, which would make knowsRoom() true.
    return int(m_rooms.value(room).size());
}

void ChatRelay::flood(const QString &room, int count, int ratePerSecond) {
    if (count <= 0 || m_floods.size() >= kMaxFloods)
        return;
    Flood f;
    f.room = room;
    f.count = count;
    f.ratePerSecond = std::max(0, ratePerSecond);
    m_floods.enqueue(f);
    if (!m_floodTimer->isActive())
        m_floodTimer->start();
}

void ChatRelay::floodTick() {
    if (m_floods.isEmpty()) {
        m_floodTimer->stop();
        return;
    }
    // Only the head of the queue runs, and its clock starts at its first tick, so time spent
    // waiting adds no owed lines.
    Flood &f = m_floods.head();
    if (!f.started.isValid())
        f.started.start();
    // The timer ticks every 10 ms: each tick sends what the rate owes by now, so any rate is
    // kept, and at most 1,000 lines, so the loop stays live ("at once" goes out in such slices).
    const qint64 owed = f.ratePerSecond > 0 ? 1 + f.started.elapsed() * f.ratePerSecond / 1000 : f.count;
    const int n = int(std::min<qint64>({owed, qint64(f.count), qint64(f.sent) + 1000}) - f.sent);
    const QJsonObject user{{"id", kFloodSender}, {"name", QStringLiteral("flood")}};
    for (int i = 0; i < n; ++i) {
        // The line counts as sent even if deliver() drops it, so a flood into an empty room or an
        // unanswering relay still ends.
        ++f.sent;
        deliver(f.room, kRichType, richBody(QStringLiteral("第%1条弹幕").arg(f.sent), 199, {}, user),
                kFloodSender, nullptr);
    }
    // f refers to the queue's head, so it must not be used after this. The next flood starts on
    // the next tick, or that tick stops the timer.
    if (f.sent >= f.count)
        m_floods.dequeue();
}
