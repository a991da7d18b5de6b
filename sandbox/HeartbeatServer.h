#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;
class SandboxServer;

// The stand-in service's heartbeat host: answers every request with the room's audience
// figures. The first request of a connection must name the room and the device; anything
// else is a protocol error and closes the connection, as the service would.
class HeartbeatServer : public QObject {
public:
    static constexpr int kMaxBodyLength = 4096;

    explicit HeartbeatServer(QObject *parent = nullptr);
    // The heartbeat endpoint of a stand-in service (made by SandboxServer::start).
    static HeartbeatServer *of(SandboxServer &server);
    quint16 listen(quint16 port);
    quint16 port() const;
    // Stops listening and cuts every connection.
    void close();

    int watchers(const QString &roomId) const { return m_watchers.value(roomId); }
    qint64 visits(const QString &roomId) const { return m_visits.value(roomId); }

private:
    struct Peer {
        QByteArray buffer;
        QString roomId; // set by the first request
        bool identified = false;
    };
    void accept();
    void readFrom(QTcpSocket *socket);
    bool handle(QTcpSocket *socket, Peer &peer, quint16 counter, const QByteArray &body);
    qint64 baseAudience(const QString &roomId) const;
    void forget(QTcpSocket *socket);

    QTcpServer *m_server;
    QHash<QTcpSocket *, Peer> m_peers;
    QHash<QString, int> m_watchers;
    QHash<QString, qint64> m_visits;
};
