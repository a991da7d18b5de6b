#include "player/heartbeat/ZVSocketManager.h"

#include "app/GlobalAppService.h"
#include "app/LaunchOptions.h"
#include "app/net/IdsFeedItem.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkReachability.h"

#include <QLoggingCategory>
#include <QTcpSocket>

namespace {
const QString kLoopCall = QStringLiteral("zorvheartLoop");
// The reader drains the socket as replies arrive, so this only caps a peer that floods.
constexpr qint64 kReadBufferBytes = 64 * 1024;
} // namespace

ZVSocketManager &ZVSocketManager::manager() {
    static ZVSocketManager *instance = new ZVSocketManager; // lives for the process
    return *instance;
}

ZVSocketManager::ZVSocketManager(QObject *parent)
    : QObject(parent), m_reachability(new HostReachability(heartbeatHost(), this)),
      m_deviceIdentifier([] { return GlobalAppService::manager().deviceIdentifier(); }) {
    NotificationCenter::defaultCenter().addObserver(
        this, kNetworkReachabilityChangedNotification,
        [this](const Notification &n) { reachabilityChanged(n); });
    m_reachability->startNotifier();
}

ZVSocketManager::~ZVSocketManager() {
    dropSocket();
}

void ZVSocketManager::setDeviceIdentifierProvider(std::function<QString()> provider) {
    m_deviceIdentifier = std::move(provider);
}

QString ZVSocketManager::heartbeatHost() {
    if (LaunchOptions::current().servicePort(QStringLiteral("heartbeat")))
        return QStringLiteral("127.0.0.1");
    return DefaultsStore::standard().stringValue(kHostKey, kDefaultHost);
}

quint16 ZVSocketManager::heartbeatPort() {
    if (const quint16 port = LaunchOptions::current().servicePort(QStringLiteral("heartbeat")))
        return port;
    const qint64 port = DefaultsStore::standard().integerValue(kPortKey, kDefaultPort);
    return port > 0 && port <= 65535 ? quint16(port) : kDefaultPort;
}

bool ZVSocketManager::isConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ZVSocketManager::startZorvheart(std::shared_ptr<IdsFeedItem> roomModel, HeartBlock complete) {
    m_roomModel = std::move(roomModel);
    m_hearCallBlock = std::move(complete);
    m_active = true;
    m_reconnect.restart();
    dropSocket();
    makeSocket();
    connectSocket();
}

void ZVSocketManager::endZorvheart() {
    m_active = false;
    m_hearCallBlock = nullptr;
    m_reconnect.restart();
    stopZorvheartLoop();
    dropSocket();
}

void ZVSocketManager::dropSocket() {
    if (!m_socket)
        return;
    QTcpSocket *old = m_socket;
    m_socket = nullptr;
    // Whatever the old socket still holds or reports (a reply in flight, a late disconnect)
    // must not reach the next session.
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    m_readingReplies = false;
    m_reader.reset();
}

void ZVSocketManager::makeSocket() {
    auto *socket = new QTcpSocket(this);
    socket->setReadBufferSize(kReadBufferBytes);
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        resetSocketStatus();
        startZorvheartLoop();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        if (socket == m_socket)
            handleDidWriteZorvheartRequest();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == m_socket && m_readingReplies)
            readReplies();
    });
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            socketDidDisconnect(socket);
    });
    m_socket = socket;
}

void ZVSocketManager::connectSocket() {
    if (!m_socket || m_reachability->currentReachabilityStatus() == HostReachability::NotReachable)
        return;
    m_readingReplies = false;
    m_reader.reset();
    // A failed connect reports itself as a disconnect, which schedules the next try.
    m_socket->connectToHost(heartbeatHost(), heartbeatPort());
}

void ZVSocketManager::startZorvheartLoop() {
    stopZorvheartLoop();
    sendZorvheartRequest();
    DelayedCalls::after(
        this, kZorvheartInterval,
        [this] {
            if (isConnected())
                startZorvheartLoop();
        },
        kLoopCall);
}

void ZVSocketManager::stopZorvheartLoop() {
    DelayedCalls::cancel(this, kLoopCall);
}

void ZVSocketManager::sendZorvheartRequest() {
    if (!isConnected())
        return;
    if (m_socket->bytesToWrite() > kMaxPendingWriteBytes) {
        qCInfo(lcPlayer) << "heartbeat host stopped reading; dropping the connection";
        m_socket->abort();
        return;
    }
    ++m_count;
    QByteArray body;
    if (m_count == 1)
        body = zorvheart::identityBody(m_roomModel ? m_roomModel->jump_id() : QString(),
                                       m_deviceIdentifier ? m_deviceIdentifier() : QString());
    m_socket->write(zorvheart::request(m_count, body));
}

void ZVSocketManager::handleDidWriteZorvheartRequest() {
    // One read chain per connection (head, then body, then the next head), started by the
    // first request: a host that never answers leaves one read waiting, not one per request.
    if (m_readingReplies)
        return;
    m_readingReplies = true;
    readReplies();
}

void ZVSocketManager::readReplies() {
    QPointer<QTcpSocket> socket = m_socket;
    while (socket && socket == m_socket && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(m_reader.wanted());
        qsizetype used = 0;
        const zorvheart::ReplyReader::Event event = m_reader.take(chunk, &used);
        // A host that answers is back; once it has kept answering, a later loss is a new outage.
        if (event != zorvheart::ReplyReader::Event::None &&
            event != zorvheart::ReplyReader::Event::Oversized &&
            m_reconnect.phase() != RetryRhythm::Phase::Up)
            m_reconnect.succeeded();
        switch (event) {
        case zorvheart::ReplyReader::Event::Reply: {
            qCDebug(lcPlayer).noquote() << "strBodyData" << m_reader.replyText();
            const ZVZorvHeartModel reply = m_reader.reply();
            if (HeartBlock block = m_hearCallBlock)
                block(reply); // may end or restart the heartbeat
            break;
        }
        case zorvheart::ReplyReader::Event::UnreadableBody:
            qCDebug(lcPlayer).noquote() << "strBodyData" << m_reader.replyText();
            break;
        case zorvheart::ReplyReader::Event::Oversized:
            qCInfo(lcPlayer) << "heartbeat reply over" << zorvheart::kMaxReplyBodyLength
                             << "bytes; closing the connection";
            socket->abort();
            return;
        case zorvheart::ReplyReader::Event::None:
        case zorvheart::ReplyReader::Event::EmptyReply:
            break;
        }
    }
}

void ZVSocketManager::socketDidDisconnect(QTcpSocket *socket) {
    if (socket != m_socket)
        return;
    stopZorvheartLoop();
    m_readingReplies = false;
    // The host closed, refused or was lost while the room still plays: it is tried again, more
    // patiently each time, until it answers or the heartbeat ends.
    m_reconnect.failed();
    if (m_active)
        m_reconnect.schedule([this] { reconnect(); });
}

void ZVSocketManager::reachabilityChanged(const Notification &) {
    reconnect();
}

void ZVSocketManager::reconnect() {
    // Without a network the next reachability report brings it back.
    if (m_reachability->currentReachabilityStatus() == HostReachability::NotReachable)
        return;
    if (!m_active || (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState))
        return;
    if (!m_reconnect.isInFlight())
        m_reconnect.begin(); // the network came back: an attempt made now
    resetSocketStatus();
    // A fresh socket: nothing the dropped connection left unread can be taken for a reply.
    dropSocket();
    makeSocket();
    connectSocket();
}
