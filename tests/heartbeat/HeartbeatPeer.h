/*
 * Listens on a loopback port and keeps a socket and a byte buffer for each connection, in order of
 * arrival. Sending, closing and clearing act on the latest connection. Everything arrives through
 * Qt signals, so a test has to let the event loop run before it reads.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A heartbeat host for tests: records what each connection sent and sends what the test
// scripts, byte for byte.
class HeartbeatPeer : public QObject {
public:
    HeartbeatPeer() {
        // Port 0 lets the system pick a free one, which `port()` then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_connections.append(s);
                m_received.append(QByteArray());
                // Captured by value, so an older connection's bytes keep going to its own buffer
                // after newer ones arrive.
                const qsizetype index = m_received.size() - 1;
                connect(s, &QTcpSocket::readyRead, this,
                        [this, s, index] { m_received[index] += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this] { ++m_disconnects; });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return int(m_connections.size()); }
    int disconnects() const { return m_disconnects; }
    // Bytes received on the latest connection (or on connection i).
    QByteArray received(int i = -1) const { return m_received.value(i < 0 ? m_received.size() - 1 : i); }
    void clearReceived() { m_received.last().clear(); }

    // Needs a connection to have been accepted already, as `last()` may not be called on an empty
    // list.
    void send(const QByteArray &bytes) {
        QTcpSocket *s = m_connections.last();
        s->write(bytes);
        s->flush();
    }
    void closeLatest() { m_connections.last()->disconnectFromHost(); }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_connections;
    QList<QByteArray> m_received;
    int m_disconnects = 0;
};
