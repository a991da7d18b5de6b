#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <limits>

// The client's side of one WebSocket connection to a ws:// address: the opening handshake, masked
// frames out, text messages in (a binary one, which the push channel never carries, is dropped),
// pings answered and sent, and the closing handshake.
//
// The push channel's transport. On a phone the system's push service carries notifications and the
// app holds no connection of its own; here the channel reaches the local service on loopback, and
// this link does it on a plain TCP socket. (Qt's own web socket takes the TLS backends' default
// configuration as it is made, which loads OpenSSL and its libraries, some 4 MB resident for the
// process's life, also for a ws:// address that never uses them.) The chat keeps Qt's web socket.
//
// The transport socket is this object's child, made by open(). The link is Unconnected, then
// Connecting (TCP and the handshake, 10 s at most), Connected once the handshake is answered (and
// while the peer answers its pings), Closing while a close goes out. Every way down from Connecting on
// reports disconnected() once, after an errorOccurred() where something failed; an address that is no ws://
// one reports only the error, from open().
class WebSocketLink : public QObject {
    Q_OBJECT
public:
    explicit WebSocketLink(QObject *parent = nullptr);
    ~WebSocketLink() override;

    // Connects to url (ws://), dropping any earlier connection without a word.
    void open(const QUrl &url);
    // Drops the connection at once, without the closing handshake and without signals.
    void abort();
    QAbstractSocket::SocketState state() const { return m_state; }

    // A message longer than this closes the connection ("too much data").
    void setMaxAllowedIncomingMessageSize(qint64 bytes) { m_maxMessageBytes = bytes; }

    // Sends one text message while Connected; the bytes taken, or -1 when not connected.
    qint64 sendTextMessage(const QString &message);

signals:
    void connected();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);
    void textMessageReceived(const QString &message);

private:
    void onTransportReady();
    void onTransportGone();
    void onReadyRead();
    bool readHandshake();
    // Reads the frames buffered; false once the connection went down or closes.
    bool readFrames();
    bool handleFrame(int opcode, bool final, QByteArray payload);
    // While Connected: a ping every 20 s, and the connection failed when nothing at all comes
    // back within 10 s of one.
    void keepAlive();
    // Fails the link `seconds` from now if it is still in `state` (the call `name`d, cancelled by it).
    void timeOutIn(QAbstractSocket::SocketState state, double seconds, const QString &name);
    void sendFrame(int opcode, const QByteArray &payload);
    void closeWith(quint16 code);
    void fail(QAbstractSocket::SocketError error);
    void goDown();

    QAbstractSocket *m_transport = nullptr;
    QAbstractSocket::SocketState m_state = QAbstractSocket::UnconnectedState;
    QUrl m_url;
    QByteArray m_key;
    bool m_handshakeSent = false;
    bool m_handshakeDone = false;
    bool m_closeSent = false;
    QByteArray m_in;          // bytes read and not yet taken
    QByteArray m_message;     // the parts so far of a message sent in several frames
    int m_messageOpcode = -1; // that message's kind; -1 when none is under way
    qint64 m_maxMessageBytes = std::numeric_limits<int>::max() - 1;
};
