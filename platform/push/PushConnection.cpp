/*
 * Keeps one WebSocketLink up for as long as m_wanted is set. open() sets it and calls
 * connectNow(), which makes a fresh link for each attempt; a lost link goes through m_reconnect
 * back to connectNow(), until close() clears m_wanted. m_socket names the current link, and the
 * callbacks compare their own link with it, so a replaced one changes nothing.
 */
#include "platform/push/PushConnection.h"

#include "platform/push/WebSocketLink.h"

#include <QJsonDocument>

namespace {
constexpr qint64 kMaxFrameBytes = 256 * 1024; // a push payload is small; anything bigger is dropped
} // namespace

PushConnection::PushConnection(QObject *parent) : QObject(parent) {}

PushConnection::~PushConnection() {
    close();
}

void PushConnection::open(const QUrl &url, std::function<QJsonObject()> hello) {
    close();
    m_url = url;
    m_hello = std::move(hello);
    m_wanted = true;
    connectNow();
}

void PushConnection::close() {
    m_wanted = false;
    m_reconnect.restart();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        emit connectedChanged(false);
    }
}

bool PushConnection::isConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool PushConnection::send(const QJsonObject &frame) {
    if (!isConnected())
        return false;
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    return true;
}

void PushConnection::connectNow() {
    if (!m_wanted)
        return;
    auto *socket = new WebSocketLink(this);
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    m_socket = socket;
    connect(socket, &WebSocketLink::connected, this, [this, socket] {
        if (m_socket != socket)
            return;
        m_reconnect.succeeded();
        if (m_hello)
            send(m_hello());
        emit connectedChanged(true);
    });
    connect(socket, &WebSocketLink::textMessageReceived, this, [this, socket](const QString &text) {
        if (m_socket != socket)
            return;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject())
            emit frameReceived(doc.object());
    });
    // A refused connection reports an error and no disconnection; a dropped one reports both.
    const auto lost = [this, socket] {
        // WebSocketLink::fail() emits errorOccurred() and then disconnected(). The first clears
        // m_socket, so the second stops here and one loss counts as one failure.
        if (m_socket != socket)
            return;
        m_socket = nullptr;
        socket->deleteLater();
        m_reconnect.failed();
        emit connectedChanged(false);
        scheduleReconnect();
    };
    connect(socket, &WebSocketLink::disconnected, this, lost);
    connect(socket, &WebSocketLink::errorOccurred, this, [socket, lost](QAbstractSocket::SocketError) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            lost();
    });
    socket->open(m_url);
}

void PushConnection::scheduleReconnect() {
    // A listener to connectedChanged(false) may have called close() just before.
    if (!m_wanted)
        return;
    m_reconnect.schedule([this] { connectNow(); });
}
