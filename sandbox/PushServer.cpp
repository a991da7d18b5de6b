/*
 * Runs a WebSocket push service on the loopback address and lets HTTP control routes send JSON
 * frames to the devices connected to it. A socket has to register first: that fills the device
 * table, keyed by token, and the socket-to-token map through which later alias and badge frames
 * find their device. When a connection drops, its map entry goes but the device record stays, so
 * the same token can come back. startPushServer opens the port and installPushRoutes adds the
 * routes; both get the same instance from PushServer::of, in either order.
 */
#include "sandbox/PushServer.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// Fills 32 bytes as eight 32-bit words, hence the division by 4, and writes them as 64 lowercase
// hex digits, the form isToken accepts.
QString newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool isToken(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return form.match(text).hasMatch();
}

QJsonObject deviceJson(const PushServer::Device &d) {
    QJsonObject o{
        {"device_token", d.token}, {"badge", d.badge}, {"types", d.types}, {"connected", !d.socket.isNull()}};
    // A null alias leaves the key out, so a device that has not sent one is listed without it.
    if (!d.alias.isNull())
        o.insert("alias", d.alias);
    return o;
}

} // namespace

// The new instance becomes a direct child of the server, which is where the next call finds it and
// what deletes it in the end.
PushServer &PushServer::of(SandboxServer &server) {
    auto *push = server.findChild<PushServer *>(QString(), Qt::FindDirectChildrenOnly);
    return push ? *push : *new PushServer(&server);
}

PushServer::PushServer(QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("zorv-push"), QWebSocketServer::NonSecureMode, this)) {
    connect(m_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_server->nextPendingConnection()) {
            // Sockets start out as children of m_server; close() finds them as direct children of
            // this object, so they must be moved here.
            socket->setParent(this);
            socket->setMaxAllowedIncomingMessageSize(64 * 1024);
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString &text) { onMessage(socket, text); });
            // The socket is deleted later because this runs inside its own signal. The deletion
            // then nulls the device's QPointer, which marks the device as away.
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                m_tokenOfSocket.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

// Returns the port really taken, which matters when 0 asks the system to choose one; a result of 0
// means listening failed.
quint16 PushServer::listen(quint16 port) {
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server->serverPort();
}

void PushServer::close() {
    m_server->close();
    // Closing the server leaves accepted connections open, so each one is aborted here.
    for (QWebSocket *socket : findChildren<QWebSocket *>(QString(), Qt::FindDirectChildrenOnly))
        socket->abort();
}

void PushServer::reply(QWebSocket *socket, const QJsonObject &frame) {
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

// Text that is not a JSON object parses to an empty frame: an unregistered socket is told to
// register, a registered one gets no answer.
void PushServer::onMessage(QWebSocket *socket, const QString &text) {
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value("type").toString();
    if (type == QLatin1String("register")) {
        if (frame.value("app_key").toString() != kAppKey) {
            reply(socket, {{"type", "error"}, {"message", "unknown app key"}});
            socket->close();
            return;
        }
        // A device that comes back keeps its token, also across a restart of this service.
        QString token = frame.value("device_token").toString();
        if (!isToken(token))
            token = newToken();
        // The limit applies to new tokens, so a known device can still reconnect when the table is
        // full.
        if (!m_devices.contains(token) && m_devices.size() >= kMaxDevices) {
            reply(socket, {{"type", "error"}, {"message", "too many devices"}});
            socket->close();
            return;
        }
        Device &d = m_devices[token];
        // When a device registers over a second socket, the older one loses its token, and its
        // later frames are answered with "register first".
        if (d.socket && d.socket != socket)
            m_tokenOfSocket.remove(d.socket);
        d.token = token;
        d.socket = socket;
        d.types = frame.value("types").toInteger();
        d.badge = frame.value("badge").toInteger();
        // Without the key the earlier alias survives a reconnect, whereas missing types and badge
        // fall back to 0.
        if (frame.contains("alias"))
            d.alias = frame.value("alias").toString();
        m_tokenOfSocket.insert(socket, token);
        // With types at 0 or missing the device is stored without a "registered" answer, but the
        // signal below is still emitted.
        if (d.types > 0)
            reply(socket, {{"type", "registered"}, {"device_token", token}});
        emit deviceRegistered(token);
        return;
    }
    const QString token = m_tokenOfSocket.value(socket);
    if (token.isEmpty()) {
        reply(socket, {{"type", "error"}, {"message", "register first"}});
        return;
    }
    Device &d = m_devices[token];
    if (type == QLatin1String("alias")) {
        d.alias = frame.value("alias").toString();
        reply(socket, {{"type", "alias"}, {"seq", frame.value("seq")}, {"rescode", 0}, {"alias", d.alias}});
        emit deviceChanged(token);
    } else if (type == QLatin1String("badge")) {
        d.badge = frame.value("badge").toInteger();
        emit deviceChanged(token);
    }
}

// An empty token or alias filters nothing; when both are given, a device must match both. Devices
// that are away are skipped and not counted.
int PushServer::deliver(const QString &token, const QString &alias, const QJsonObject &frame) {
    int reached = 0;
    for (const Device &d : std::as_const(m_devices)) {
        if (!d.socket || (!token.isEmpty() && d.token != token) || (!alias.isEmpty() && d.alias != alias))
            continue;
        reply(d.socket, frame);
        ++reached;
    }
    return reached;
}

// The pointer leads into m_devices, so it must not be kept across a registration, which may rehash
// the table.
const PushServer::Device *PushServer::device(const QString &token) const {
    const auto it = m_devices.constFind(token);
    return it == m_devices.cend() ? nullptr : &*it;
}

QList<PushServer::Device> PushServer::devices() const {
    return m_devices.values();
}

bool startPushServer(SandboxServer &server, quint16 port) {
    const quint16 taken = PushServer::of(server).listen(port);
    if (!taken)
        return false;
    server.setPort(QStringLiteral("push"), taken);
    return true;
}

void installPushRoutes(SandboxServer &server) {
    PushServer &push = PushServer::of(server);
    SandboxHttp &http = server.http();

    // {"device_token"?, "alias"?, "kind": "notification" | "message", "payload": {...},
    //  "content"?}: a notification carries the payload as it is; a message carries it as
    //  its "extras".
    http.route(QStringLiteral("/sandbox/push"), [&push](const SandboxRequest &rq, SandboxReply reply) {
        const QJsonObject body = rq.json();
        const QString kind = body.value("kind").toString(QStringLiteral("notification"));
        const QJsonValue payload = body.value("payload");
        if (rq.method != "POST" || !payload.isObject() ||
            (kind != QLatin1String("notification") && kind != QLatin1String("message")))
            return reply.sendJson(Envelope::error(100001, QStringLiteral("参数错误")));
        // For example, kind "message" with payload {"a":1} and content "hi" goes out as
        // {"type":"message","extras":{"a":1},"content":"hi"}.
        QJsonObject frame{{"type", kind}};
        if (kind == QLatin1String("notification")) {
            frame.insert("payload", payload);
        } else {
            frame.insert("extras", payload);
            frame.insert("content", body.value("content").toString());
        }
        const int reached =
            push.deliver(body.value("device_token").toString(), body.value("alias").toString(), frame);
        reply.sendJson(Envelope::ok(QJsonObject{{"delivered", reached}}));
    });

    http.route(QStringLiteral("/sandbox/push/devices"), [&push](const SandboxRequest &, SandboxReply reply) {
        QJsonArray list;
        for (const PushServer::Device &d : push.devices())
            list.append(deviceJson(d));
        reply.sendJson(Envelope::ok(QJsonObject{{"devices", list}}));
    });
}
