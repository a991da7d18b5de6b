/*
 * Serves audience figures per room over a small binary protocol on a local TCP port. Each accepted
 * socket gets a Peer entry that collects one packet at a time; readFrom cuts the byte stream into
 * packets and handle decides on each. The first valid packet ties the connection to a room and
 * raises two counters, of which forget lowers only the one for present viewers. A refused packet
 * aborts the socket, and its disconnected signal then runs forget, so cleanup has a single path.
 */
#include "sandbox/HeartbeatServer.h"

#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr int kHead = 5;

// Frame layout: a 0x01 byte, the counter and the body length as two big-endian bytes each, then
// the body. Counter 1 with a 30-byte body starts 01 00 01 00 1E. The body must stay under 65536
// bytes for its length to fit.
QByteArray packet(quint16 counter, const QByteArray &body) {
    QByteArray out;
    out.append(char(0x01));
    out.append(char(counter >> 8));
    out.append(char(counter & 0xFF));
    out.append(char(body.size() >> 8));
    out.append(char(body.size() & 0xFF));
    out.append(body);
    return out;
}
} // namespace

HeartbeatServer::HeartbeatServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &HeartbeatServer::accept);
}

quint16 HeartbeatServer::listen(quint16 port) {
    // Port 0 lets the system pick a free one, so the port in use is read back afterwards; a result
    // of 0 can only mean failure.
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server->serverPort();
}

quint16 HeartbeatServer::port() const {
    return m_server->serverPort();
}

void HeartbeatServer::close() {
    m_server->close();
    // keys() is a copy, needed because abort() emits disconnected at once and forget then erases
    // from m_peers during the loop.
    for (QTcpSocket *socket : m_peers.keys())
        socket->abort();
}

void HeartbeatServer::accept() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_peers.insert(socket, Peer{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
    }
}

void HeartbeatServer::readFrom(QTcpSocket *socket) {
    auto it = m_peers.find(socket);
    if (it == m_peers.end())
        return;
    for (;;) {
        Peer &peer = it.value();
        // Read no more than the packet in hand needs, so a flood never buffers here.
        const int need =
            peer.buffer.size() < kHead
                ? kHead - int(peer.buffer.size())
                : kHead + ((quint8(peer.buffer[3]) << 8) | quint8(peer.buffer[4])) - int(peer.buffer.size());
        if (need > 0) {
            const QByteArray chunk = socket->read(need);
            if (chunk.isEmpty())
                return;
            peer.buffer.append(chunk);
            // The buffer stops at exactly five bytes because no read asks for more, so a header is
            // checked once, before its body is read. A length of 4096 still passes.
            if (peer.buffer.size() == kHead) {
                const int length = (quint8(peer.buffer[3]) << 8) | quint8(peer.buffer[4]);
                if (peer.buffer[0] != char(0x01) || length > kMaxBodyLength) {
                    // forget erases this peer during abort(), so peer and it must not be used
                    // afterwards.
                    socket->abort();
                    return;
                }
            }
            continue;
        }
        const quint16 counter = quint16((quint8(peer.buffer[1]) << 8) | quint8(peer.buffer[2]));
        const QByteArray body = peer.buffer.mid(kHead);
        peer.buffer.clear();
        if (!handle(socket, peer, counter, body)) {
            socket->abort();
            return;
        }
    }
}

bool HeartbeatServer::handle(QTcpSocket *socket, Peer &peer, quint16 counter, const QByteArray &body) {
    if (!peer.identified) {
        const QJsonObject who = QJsonDocument::fromJson(body).object();
        const QString room = who.value(QLatin1String("room_id")).toString();
        const QString device = who.value(QLatin1String("dev_id")).toString();
        if (counter != 1 || room.isEmpty() || device.isEmpty())
            return false;
        peer.identified = true;
        peer.roomId = room;
        // Counted before the figures are built, so a viewer's first answer already includes that
        // viewer.
        ++m_watchers[room];
        ++m_visits[room];
    } else if (!body.isEmpty()) {
        return false; // only the first request of a connection carries a body
    }
    const QJsonObject figures{{"cnt", baseAudience(peer.roomId) + m_watchers.value(peer.roomId)},
                              {"pv", m_visits.value(peer.roomId)}};
    socket->write(packet(counter, QJsonDocument(figures).toJson(QJsonDocument::Compact)));
    return true;
}

// The audience the lists show for the room (the made-up rooms of the live list too); the
// viewers connected here come on top.
qint64 HeartbeatServer::baseAudience(const QString &roomId) const {
    const std::optional<QJsonObject> room = sampleRoom(roomId);
    return room ? room->value(QLatin1String("online")).toString().toLongLong() : 0;
}

void HeartbeatServer::forget(QTcpSocket *socket) {
    const auto it = m_peers.constFind(socket);
    if (it == m_peers.cend())
        return;
    if (it->identified && --m_watchers[it->roomId] <= 0)
        m_watchers.remove(it->roomId);
    m_peers.erase(it);
}

HeartbeatServer *HeartbeatServer::of(SandboxServer &server) {
    // The class has no Q_OBJECT macro, so findChild cannot tell it from a plain QObject; the name
    // finds it and the cast confirms the type.
    return dynamic_cast<HeartbeatServer *>(
        server.findChild<QObject *>(QStringLiteral("heartbeat"), Qt::FindDirectChildrenOnly));
}

bool startHeartbeatServer(SandboxServer &server, unsigned short port) {
    // A service started again keeps its heartbeat host and the audiences it counts.
    HeartbeatServer *heartbeat = HeartbeatServer::of(server);
    if (!heartbeat) {
        heartbeat = new HeartbeatServer(&server);
        heartbeat->setObjectName(QStringLiteral("heartbeat"));
    }
    const quint16 taken = heartbeat->listen(port);
    if (taken == 0)
        return false;
    server.setPort(QStringLiteral("heartbeat"), taken);
    return true;
}
