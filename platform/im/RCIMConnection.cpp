/*
 * Runs one web socket to the chat relay through the states Idle, Opening, Authenticating and
 * Connected. A connect opens the socket, sends the token when it is open, and is settled by the
 * relay's verdict, a timeout or the loss of the socket. Joins, quits and sends then go out as JSON
 * frames numbered by "seq" and wait in m_pending until an ack, a timeout or a closed socket
 * completes them. Results are posted through the client, not called from here. Each connect takes
 * a new m_generation, by which late socket signals and timers of an earlier connect are told apart
 * and ignored.
 */
#include "platform/im/RCIMConnection.h"

#include "platform/foundation/PlatformLogging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

namespace {
// A missing key, a null and a number all read as a null QString, so callers need no separate check
// for presence.
QString text(const QJsonObject &frame, const char *key) {
    const QJsonValue v = frame.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A JSON number that is a whole value in the range of qint64 (never through rounding).
qint64 integer(const QJsonObject &frame, const char *key, qint64 fallback = 0) {
    const QJsonValue v = frame.value(QLatin1String(key));
    // A fraction such as 3.5 passes isDouble() but not toInteger(), which then returns the
    // fallback too.
    return v.isDouble() ? v.toInteger(fallback) : fallback;
}
} // namespace

RCIMConnection::RCIMConnection(RCIMClient *client) : m_client(client) {}

RCIMConnection::~RCIMConnection() = default;

// The state is set every time, but the hook hears only of a changed status: a connect that
// replaces one still opening sets Connecting over Connecting and posts nothing.
void RCIMConnection::setState(State state, RCConnectionStatus status) {
    m_state = state;
    if (m_client->m_status.exchange(status) != status)
        m_client->postStatus(status);
}

void RCIMConnection::connectWithToken(const QUrl &url, const QString &token, const QString &appKey,
                                      RCIMClient::ConnectSuccess success, RCIMClient::ErrorBlock error,
                                      RCIMClient::TokenIncorrect tokenIncorrect) {
    // A new connect replaces whatever was there: the earlier connect still hears back.
    failConnect(RC_CANCELLED);
    // Calls waiting on the old socket fail here and the joined rooms are forgotten, so rooms must
    // be joined again after a reconnect.
    closeSocket(RC_CONNECTION_LOST);

    // From here on the timer of an earlier connect carries an old number and does nothing when it
    // fires.
    const quint64 generation = ++m_generation;
    m_pendingConnect = PendingConnect{
        generation, token, appKey, std::move(success), std::move(error), std::move(tokenIncorrect)};
    if (appKey.isEmpty()) {
        failConnect(RC_NOT_INITIALIZED);
        return;
    }
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))) {
        failConnect(RC_NOT_CONNECTED);
        return;
    }

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Both limits are needed: one message may be split over several web socket frames, each within
    // the frame limit.
    m_socket->setMaxAllowedIncomingMessageSize(rcim::kMaxFrameBytes);
    m_socket->setMaxAllowedIncomingFrameSize(rcim::kMaxFrameBytes);
    connect(m_socket, &QWebSocket::connected, this, [this, generation] { onOpened(generation); });
    connect(m_socket, &QWebSocket::disconnected, this, [this, generation] { onGone(generation); });
    // A failing socket can report both an error and a disconnect. The first one runs onGone, which
    // drops the socket, so the second has no effect.
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, generation] { onGone(generation); });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RCIMConnection::handleFrame);
    setState(State::Opening, ConnectionStatus_Connecting);
    // One timer covers both opening the socket and the answer to the token. Once the connect is
    // settled, onConnectTimeout finds no m_pendingConnect and returns.
    m_client->armTimeout(RCIMClient::kAnswerTimeoutSeconds,
                         [generation](RCIMConnection *c) { c->onConnectTimeout(generation); });
    m_socket->open(url);
    // The web socket answers the relay's pings by itself; a relay that pings and never reads
    // would pile the answers up. Look at the backlog each time incoming data was handled: the
    // transport socket is the web socket's child, which handles its data in a queued call;
    // this queued call comes after it.
    if (auto *transport = m_socket->findChild<QAbstractSocket *>())
        connect(
            transport, &QIODevice::readyRead, this, [this] { dropIfRelayStoppedReading(); },
            Qt::QueuedConnection);
}

// Returns true when it dropped the connection; m_socket is then null and must not be used. The
// limit is 4 * 256 KiB = 1048576 bytes, and a backlog of exactly that much is still allowed.
bool RCIMConnection::dropIfRelayStoppedReading() {
    if (!m_socket || m_socket->bytesToWrite() <= rcim::kMaxUnsentBytes)
        return false;
    qCInfo(lcPlatform, "chat relay stopped reading; dropping the connection");
    onGone(m_generation); // as a lost connection: "network unavailable"
    return true;
}

void RCIMConnection::onOpened(quint64 generation) {
    if (generation != m_generation || m_state != State::Opening || !m_pendingConnect)
        return;
    // Set directly, not through setState: for the status hook the connection is still Connecting.
    m_state = State::Authenticating;
    sendFrame(QJsonObject{
        {"op", rcim::kOpConnect}, {"token", m_pendingConnect->token}, {"appKey", m_pendingConnect->appKey}});
}

void RCIMConnection::onGone(quint64 generation) {
    if (generation != m_generation || !m_socket)
        return;
    const bool wasConnected = m_state == State::Connected;
    // Losing the socket while Opening means the relay was not reached; later it means the answer
    // never came. After a completed connect nothing is pending and this does nothing.
    failConnect(m_state == State::Opening ? RC_NOT_CONNECTED : RC_CONNECTION_LOST);
    closeSocket(RC_CONNECTION_LOST);
    setState(State::Idle, wasConnected ? ConnectionStatus_NETWORK_UNAVAILABLE : ConnectionStatus_Unconnected);
}

void RCIMConnection::onConnectTimeout(quint64 generation) {
    if (generation != m_generation || !m_pendingConnect)
        return;
    failConnect(RC_TIMEOUT);
    closeSocket(RC_CONNECTION_LOST);
    setState(State::Idle, ConnectionStatus_Unconnected);
}

// Takes the connect out of m_pendingConnect before running the outcome, so a connect is settled at
// most once, whichever of answer, timeout, loss or logout comes first.
void RCIMConnection::finishConnect(const std::function<void(PendingConnect &)> &outcome) {
    if (!m_pendingConnect)
        return;
    PendingConnect pending = std::move(*m_pendingConnect);
    m_pendingConnect.reset();
    outcome(pending);
}

// Does nothing without a pending connect, so callers need not check first.
void RCIMConnection::failConnect(RCErrorCode code) {
    finishConnect([this, code](PendingConnect &p) {
        if (p.error)
            m_client->postOutcome([fn = std::move(p.error), code] { fn(code); });
    });
}

void RCIMConnection::logout() {
    failConnect(RC_CANCELLED);
    closeSocket(RC_CONNECTION_LOST);
    ++m_generation;
    setState(State::Idle, ConnectionStatus_SignOut);
}

// Like logout, but the state is set directly, so no status is posted. The errors of waiting calls
// and of a pending connect still are.
void RCIMConnection::shutdown() {
    failConnect(RC_CANCELLED);
    closeSocket(RC_CONNECTION_LOST);
    ++m_generation;
    m_state = State::Idle;
}

// Leaves m_state alone; the caller sets it afterwards.
void RCIMConnection::closeSocket(RCErrorCode pendingCallsGet) {
    // The calls are moved to a local map first, so m_pending is already empty while they are
    // completed.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &[seq, call] : pending)
        completeCall(std::move(call), pendingCallsGet, false);
    m_rooms.clear();
    if (m_socket) {
        // Must come before abort(), which can emit disconnected and would lead back into onGone.
        m_socket->disconnect(this);
        m_socket->abort();
        // This may run inside one of the socket's own signals, for example from handleFrame, so
        // the socket cannot be deleted on the spot.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void RCIMConnection::sendFrame(const QJsonObject &frame) {
    if (m_socket && !dropIfRelayStoppedReading())
        m_socket->sendBinaryMessage(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

void RCIMConnection::failCallNow(PendingCall call, RCErrorCode code) {
    completeCall(std::move(call), code, false);
}

// Each call gets its outcome by way of completeCall, also when it is refused here. True means the
// call was registered, not that the relay took the frame.
bool RCIMConnection::startCall(PendingCall call, QJsonObject frame) {
    if (m_state != State::Connected) {
        failCallNow(std::move(call), RC_NOT_CONNECTED);
        return false;
    }
    if (int(m_pending.size()) >= RCIMClient::kMaxPendingCalls) {
        failCallNow(std::move(call), RC_TOO_MANY_PENDING);
        return false;
    }
    const qint64 seq = ++m_nextSeq;
    const double limit = call.kind == CallKind::Send ? RCIMClient::kSendAnswerTimeoutSeconds
                                                     : RCIMClient::kAnswerTimeoutSeconds;
    frame.insert(QStringLiteral("seq"), seq);
    // Registered before sending: if sendFrame finds the backlog too large, closeSocket fails this
    // call along with the others, and its timer later finds nothing.
    m_pending.emplace(seq, std::move(call));
    sendFrame(frame);
    m_client->armTimeout(limit, [seq](RCIMConnection *c) { c->onCallTimeout(seq); });
    return true;
}

// An ack that comes after this finds no entry and is ignored. Numbers keep counting across
// connects, so an old timer cannot hit a newer call.
void RCIMConnection::onCallTimeout(qint64 seq) {
    auto it = m_pending.find(seq);
    if (it == m_pending.end())
        return;
    PendingCall call = std::move(it->second);
    m_pending.erase(it);
    completeCall(std::move(call), RC_TIMEOUT, false);
}

// The room enters m_rooms only when the ack arrives; its messages are dropped until then.
void RCIMConnection::join(const QString &room, int count, RCIMClient::Done success,
                          RCIMClient::ErrorBlock error) {
    PendingCall call;
    call.kind = CallKind::Join;
    call.room = room;
    call.done = std::move(success);
    call.error = std::move(error);
    startCall(std::move(call), QJsonObject{{"op", rcim::kOpJoin}, {"chatroom", room}, {"count", count}});
}

void RCIMConnection::quit(const QString &room, RCIMClient::Done success, RCIMClient::ErrorBlock error) {
    // Lines of a room being left are not wanted, whatever the relay answers.
    m_rooms.remove(room);
    PendingCall call;
    call.kind = CallKind::Quit;
    call.room = room;
    call.done = std::move(success);
    call.error = std::move(error);
    startCall(std::move(call), QJsonObject{{"op", rcim::kOpQuit}, {"chatroom", room}});
}

void RCIMConnection::send(qint64 messageId, const QString &room, const QString &objectName,
                          const QByteArray &body, RCIMClient::SendSuccess success,
                          RCIMClient::SendError error) {
    PendingCall call;
    call.kind = CallKind::Send;
    call.room = room;
    call.messageId = messageId;
    call.sendSuccess = std::move(success);
    call.sendError = std::move(error);
    // Checked before the connection state, so an oversized body gets this code even when offline.
    // Exactly 65536 bytes still pass.
    if (body.size() > rcim::kMaxBodyBytes) {
        failCallNow(std::move(call), RC_MSG_SIZE_OUT_OF_LIMIT);
        return;
    }
    startCall(std::move(call), QJsonObject{{"op", rcim::kOpSend},
                                           {"chatroom", room},
                                           {"objectName", objectName},
                                           {"content", QString::fromUtf8(body)}});
}

// The call must already be out of m_pending. The joined flag, not the code, decides whether the
// room counts as joined: an ack with an error code and "joined": true adds the room and still
// reports the error.
void RCIMConnection::completeCall(PendingCall call, RCErrorCode code, bool joined) {
    if (call.kind == CallKind::Join && joined)
        m_rooms.insert(call.room);
    if (call.kind == CallKind::Send) {
        const qint64 id = call.messageId;
        if (code == RC_SUCCESS && call.sendSuccess)
            m_client->postOutcome([fn = std::move(call.sendSuccess), id] { fn(id); });
        else if (code != RC_SUCCESS && call.sendError)
            m_client->postOutcome([fn = std::move(call.sendError), code, id] { fn(code, id); });
        return;
    }
    if (code == RC_SUCCESS && call.done)
        m_client->postOutcome(std::move(call.done));
    else if (code != RC_SUCCESS && call.error)
        m_client->postOutcome([fn = std::move(call.error), code] { fn(code); });
}

void RCIMConnection::handleFrame(const QByteArray &bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return; // a frame we cannot read is skipped; the relay is not trusted to be perfect
    const QJsonObject frame = doc.object();
    const QString op = text(frame, "op");
    if (op == QLatin1String(rcim::kOpMessage)) {
        handleMessage(frame);
        return;
    }
    if (op == QLatin1String(rcim::kOpAck)) {
        handleAck(frame);
        return;
    }
    // Acks and messages are handled in any state, but a connect verdict counts only while one is
    // awaited; a repeated "connected" is ignored.
    if (m_state != State::Authenticating)
        return;
    if (op == QLatin1String(rcim::kOpConnected)) {
        const QString userId = text(frame, "userId");
        setState(State::Connected, ConnectionStatus_Connected);
        m_client->noteConnected(userId);
        finishConnect([this, userId](PendingConnect &p) {
            if (p.success)
                m_client->postOutcome([fn = std::move(p.success), userId] { fn(userId); });
        });
    } else if (op == QLatin1String(rcim::kOpTokenIncorrect)) {
        finishConnect([this](PendingConnect &p) {
            if (p.tokenIncorrect)
                m_client->postOutcome(std::move(p.tokenIncorrect));
        });
        closeSocket(RC_CONNECTION_LOST);
        setState(State::Idle, ConnectionStatus_Unconnected);
    } else if (op == QLatin1String(rcim::kOpConnectError)) {
        const qint64 code = integer(frame, "code", RC_NOT_CONNECTED);
        // Zero is excluded because it is RC_SUCCESS and would reach the error callback: 31002
        // passes through, while 0, -5 and 2000000 become RC_NOT_CONNECTED.
        failConnect(RCErrorCode(code > 0 && code < 1'000'000 ? int(code) : int(RC_NOT_CONNECTED)));
        closeSocket(RC_CONNECTION_LOST);
        setState(State::Idle, ConnectionStatus_Unconnected);
    }
}

void RCIMConnection::handleAck(const QJsonObject &frame) {
    // A missing "seq" reads as -1, which matches no call because numbers start at 1.
    auto it = m_pending.find(integer(frame, "seq", -1));
    if (it == m_pending.end())
        return;
    PendingCall call = std::move(it->second);
    m_pending.erase(it);
    // An ack without a readable code counts as a failure, not as success.
    const qint64 code = integer(frame, "code", RC_BAD_REQUEST);
    // Without a "joined" flag the code decides: 0 means joined, anything else not.
    const bool joined = frame.value(QLatin1String("joined")).toBool(code == RC_SUCCESS);
    completeCall(std::move(call),
                 RCErrorCode(code >= 0 && code < 1'000'000 ? int(code) : int(RC_BAD_REQUEST)), joined);
}

void RCIMConnection::handleMessage(const QJsonObject &frame) {
    const QString room = text(frame, "targetId");
    if (!m_rooms.contains(room))
        return; // only the rooms this client is in
    const QJsonValue content = frame.value(QLatin1String("content"));
    if (!content.isString())
        return;
    // The limit is on UTF-8 bytes, not characters: 30000 characters of three bytes each make 90000
    // bytes and are dropped.
    const QByteArray body = content.toString().toUtf8();
    if (body.size() > rcim::kMaxBodyBytes)
        return;
    const QString objectName = text(frame, "objectName");
    std::shared_ptr<RCMessageContent> decoded = m_client->makeContent(objectName);
    if (!decoded)
        return; // a type nobody registered
    decoded->decodeWithData(body);

    RCMessage message;
    message.conversationType = ConversationType_CHATROOM;
    message.targetId = room;
    message.objectName = objectName;
    message.senderUserId = text(frame, "senderUserId");
    message.sentTime = integer(frame, "sentTime");
    // Taken after the last early return, so skipped frames use up no number.
    message.messageId = ++m_client->m_nextMessageId;
    // The body's sender claim is the peer's word; the relay's stamp is the truth.
    if (!message.senderUserId.isEmpty()) {
        // Works on a copy, which keeps the name and picture the content gave and leaves the shared
        // original unchanged.
        auto sender = decoded->senderUserInfo() ? std::make_shared<RCUserInfo>(*decoded->senderUserInfo())
                                                : std::make_shared<RCUserInfo>();
        sender->userId = message.senderUserId;
        decoded->setSenderUserInfo(std::move(sender));
    }
    message.content = std::move(decoded);
    // Anything outside 1 to 999999, or missing, is handed on as 0.
    const qint64 left = integer(frame, "left");
    m_client->postMessage(std::move(message), left > 0 && left < 1'000'000 ? int(left) : 0);
}
