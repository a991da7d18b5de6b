#include "app/router/SingleInstanceChannel.h"

#include "platform/foundation/FileUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>

SingleInstanceChannel::SingleInstanceChannel(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath)) {}

SingleInstanceChannel::~SingleInstanceChannel() = default;

bool SingleInstanceChannel::sendToRunningInstance(const QStringList &addresses, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (int i = 0; i < addresses.size(); ++i)
        if (refusalOf(addresses.at(i), i).isNull())
            message += addresses.at(i).toUtf8() + '\n';
    message += '\n'; // an empty line: come to the front
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstanceChannel::listen() {
    if (m_server && m_server->isListening())
        return true;
    if (!FileUtil::ensurePrivateDir(QFileInfo(m_socketPath).absolutePath()))
        return false;
    delete m_server;
    // The socket's folder is the owner's alone, and the socket is made so too once it is there. (Qt's
    // own access option would make and remove a temporary folder on every start: a wait for the disk
    // on the main thread before the first frame.)
    m_server = new QLocalServer(this);
    if (!m_server->listen(m_socketPath)) {
        // Nobody answered on it (sendToRunningInstance came first), so it is a leftover.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath))
            return false;
    }
    ::chmod(QFile::encodeName(m_server->fullServerName()).constData(), S_IRUSR | S_IWUSR);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceChannel::onNewConnection);
    return true;
}

bool SingleInstanceChannel::isListening() const {
    return m_server && m_server->isListening();
}

void SingleInstanceChannel::onNewConnection() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        m_counts.insert(socket, 0);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            onReadyRead(socket);
            m_buffers.remove(socket);
            m_counts.remove(socket);
            socket->deleteLater();
        });
        onReadyRead(socket);
    }
}

void SingleInstanceChannel::onReadyRead(QLocalSocket *socket) {
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    if (socket->isOpen())
        buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0)
            break;
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        if (line.isEmpty()) {
            emit activationRequested();
            continue;
        }
        int &count = m_counts[socket];
        if (++count > kMaxAddressesPerConnection || line.size() > kMaxAddressBytes)
            continue;
        emit addressReceived(QString::fromUtf8(line));
    }
    if (buffer.size() > kMaxAddressBytes) {
        // A line that never ends is not an address: drop the peer.
        buffer.clear();
        socket->abort();
    }
}
