#include "RefusingPort.h"

#include "platform/foundation/ManualClock.h"
#include "platform/push/WebSocketLink.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// What a link told, in order: "connected", "text:<message>" ("text of <size>" past 64 characters),
// "error:<code> state:<the link's state then>", "disconnected".
struct LinkLog {
    explicit LinkLog(WebSocketLink &link) {
        QObject::connect(&link, &WebSocketLink::connected, &link, [this] { events << "connected"; });
        QObject::connect(&link, &WebSocketLink::textMessageReceived, &link, [this](const QString &m) {
            events << (m.size() > 64 ? QStringLiteral("text of %1").arg(m.size()) : "text:" + m);
        });
        QObject::connect(&link, &WebSocketLink::errorOccurred, &link,
                         [this, &link](QAbstractSocket::SocketError e) {
                             events << QStringLiteral("error:%1 state:%2").arg(int(e)).arg(int(link.state()));
                         });
        QObject::connect(&link, &WebSocketLink::disconnected, &link, [this] { events << "disconnected"; });
    }
    bool waitFor(const QString &event) {
        return QTest::qWaitFor([&] { return events.contains(event); }, 5000);
    }
    QStringList events;
};

// A peer that answers the opening handshake by hand (with the right key, or with the answer the
// test gives), then writes what the test gives it and keeps what the client sends.
class RawPeer : public QObject {
public:
    explicit RawPeer(QByteArray answer = {}) : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            connect(m_peer, &QTcpSocket::readyRead, this, [this] { onRead(); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/raw").arg(m_server.serverPort())); }
    bool waitUpgraded() {
        return QTest::qWaitFor([&] { return m_upgraded; }, 5000);
    }
    void write(const QByteArray &bytes) { m_peer->write(bytes); }

    // The client's frames (unmasked) as "<opcode>:<payload>", and whether each came masked.
    QStringList frames(bool *allMasked = nullptr) const {
        QStringList out;
        bool masked = true;
        for (qsizetype pos = 0; pos + 6 <= m_got.size();) {
            const auto *p = reinterpret_cast<const uchar *>(m_got.constData() + pos);
            qsizetype length = p[1] & 0x7F, header = 2;
            if (length == 126) {
                length = qFromBigEndian<quint16>(p + 2);
                header = 4;
            }
            masked = masked && (p[1] & 0x80);
            const uchar *key = p + header;
            QByteArray payload = m_got.mid(pos + header + 4, length);
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ key[i % 4]);
            out << QString::number(p[0] & 0x0F) + ":" + QString::fromLatin1(payload.toHex());
            pos += header + 4 + length;
        }
        if (allMasked)
            *allMasked = masked;
        return out;
    }
    QByteArray request;

private:
    void onRead() {
        if (m_upgraded) {
            m_got += m_peer->readAll();
            return;
        }
        request += m_peer->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QByteArray key;
        for (const QByteArray &line : request.left(end).split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(18).trimmed();
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                .toBase64();
        m_peer->write(m_answer.isEmpty() ? "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                           "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                                               accept + "\r\n\r\n"
                                         : m_answer);
        m_upgraded = true;
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_answer, m_got;
    bool m_upgraded = false;
};

// Opens `link` to `raw` and waits until both sides are through the opening handshake.
bool openedTo(RawPeer &raw, WebSocketLink &link, LinkLog &log) {
    link.open(raw.url());
    return log.waitFor("connected") && raw.waitUpgraded();
}

QByteArray close(quint16 code) {
    QByteArray c(2, Qt::Uninitialized);
    qToBigEndian(code, c.data());
    return QStringLiteral("8:").toLatin1() + c.toHex();
}

} // namespace

// Against Qt's own server: messages both ways (one of them longer than 64 KiB, in parts), its ping
// answered, a binary message dropped, and its close handshake ended on both sides.
TEST(WebSocketLink, SpeaksWithAWebSocketServerAndEndsOnItsClose) {
    QWebSocketServer server(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QPointer<QWebSocket> peer;
    QStringList heard;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::textMessageReceived, peer,
                         [&](const QString &m) { heard << (m.size() > 64 ? QString::number(m.size()) : m); });
        QObject::connect(peer, &QWebSocket::pong, peer,
                         [&](quint64, const QByteArray &payload) { heard << "pong:" + payload; });
    });
    WebSocketLink link;
    LinkLog log(link);
    link.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/push?x=1").arg(server.serverPort())));
    ASSERT_TRUE(log.waitFor("connected"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer; }));
    EXPECT_EQ(peer->requestUrl().path(), QStringLiteral("/push"));
    EXPECT_EQ(peer->requestUrl().query(), QStringLiteral("x=1"));

    EXPECT_EQ(link.sendTextMessage(QStringLiteral("héllo")), 6);
    link.sendTextMessage(QString(70'000, u'b'));
    peer->ping("are you there");
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }, 5000)) << heard.join(" | ").toStdString();
    EXPECT_EQ(heard, (QStringList{"héllo", "70000", "pong:are you there"}));

    peer->sendTextMessage(QStringLiteral("über"));
    peer->sendBinaryMessage(QByteArray(1000, 'b'));
    peer->sendTextMessage(QString(700'000, u'x'));
    ASSERT_TRUE(log.waitFor("text of 700000"));

    QSignalSpy peerGone(peer.data(), &QWebSocket::disconnected);
    peer->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(log.waitFor("disconnected"));
    EXPECT_EQ(link.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(peerGone.count() == 1 || peerGone.wait(5000));
    EXPECT_EQ(log.events, (QStringList{"connected", "text:über", "text of 700000", "disconnected"}));
    EXPECT_EQ(link.sendTextMessage(QStringLiteral("late")), -1);
}

// Parts of one message with a ping between them, as a server may send them: one message, the ping
// answered with its payload, and every frame the client sent masked.
TEST(WebSocketLink, JoinsAMessagesPartsAndAnswersAPingBetweenThem) {
    RawPeer raw;
    WebSocketLink link;
    LinkLog log(link);
    ASSERT_TRUE(openedTo(raw, link, log));
    EXPECT_TRUE(raw.request.startsWith("GET /raw HTTP/1.1\r\n"));
    raw.write(QByteArray("\x01\x02he\x89\x01p\x00\x01l", 10));
    QTest::qWait(0);
    raw.write(QByteArray("\x80\x02lo", 4));
    ASSERT_TRUE(log.waitFor("text:hello"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !raw.frames().isEmpty(); }, 5000));
    bool masked = false;
    EXPECT_EQ(raw.frames(&masked), QStringList{"10:70"});
    EXPECT_TRUE(masked);
}

// What a server may not send ends the connection with the close code that says why, and nothing of
// it reaches the link's user.
TEST(WebSocketLink, AFrameItCannotTakeClosesTheConnectionWithItsReason) {
    const struct {
        const char *what;
        QByteArray bytes;
        quint16 code;
    } cases[] = {
        {"a reserved bit set",
         QByteArray("\xC1\x01"
                    "a",
                    3),
         1002},
        {"an unknown opcode", QByteArray("\x83\x00", 2), 1002},
        {"a part with no message under way",
         QByteArray("\x80\x01"
                    "a",
                    3),
         1002},
        {"a new message inside another",
         QByteArray("\x01\x01"
                    "a"
                    "\x81\x01"
                    "b",
                    6),
         1002},
        {"a ping in parts", QByteArray("\x09\x00", 2), 1002},
        {"text that is no UTF-8", QByteArray("\x81\x02\xC3\x28", 4), 1007},
        {"a frame over the limit", QByteArray("\x82\x7E\x00\xC8", 4), 1009},
        {"a message over the limit in parts",
         QByteArray("\x02\x3C", 2) + QByteArray(60, 'm') + QByteArray("\x80\x3C", 2) + QByteArray(60, 'm'),
         1009},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer raw;
        WebSocketLink link;
        link.setMaxAllowedIncomingMessageSize(100);
        LinkLog log(link);
        ASSERT_TRUE(openedTo(raw, link, log));
        raw.write(c.bytes);
        ASSERT_TRUE(log.waitFor("disconnected"));
        EXPECT_EQ(log.events, (QStringList{"connected", "disconnected"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !raw.frames().isEmpty(); }, 5000));
        EXPECT_EQ(raw.frames(), QStringList{close(c.code)});
    }
}

// A connection that never becomes a web socket's reports an error (the link already down, as its
// users look) and its end, and never a connection.
TEST(WebSocketLink, AnAnswerThatIsNoUpgradeOrARefusedPortEndsWithAnError) {
    const struct {
        const char *what;
        QByteArray answer;
        int error;
    } cases[] = {
        {"a wrong key",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: d3Jvbmc=\r\n\r\n",
         QAbstractSocket::ConnectionRefusedError},
        {"a page", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", QAbstractSocket::ConnectionRefusedError},
        {"a refused port", {}, QAbstractSocket::ConnectionRefusedError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer raw(c.answer);
        zorvtest::RefusingPort refusing;
        WebSocketLink link;
        LinkLog log(link);
        link.open(c.answer.isEmpty() ? QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(refusing.port()))
                                     : raw.url());
        ASSERT_TRUE(log.waitFor("disconnected"));
        EXPECT_EQ(log.events, (QStringList{QStringLiteral("error:%1 state:0").arg(c.error), "disconnected"}));
    }
}

// A peer that takes the connection and never answers the handshake ends it after 10 s, with a
// time-out: the push channel's rhythm then tries again, where it would otherwise wait for good.
TEST(WebSocketLink, AHandshakeNeverAnsweredEndsAfterTenSeconds) {
    ManualClock clock;
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QByteArray asked;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        QTcpSocket *peer = silent.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&asked, peer] { asked += peer->readAll(); });
    });
    WebSocketLink link;
    LinkLog log(link);
    link.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(silent.serverPort())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.contains("\r\n\r\n"); }, 5000));
    clock.advance(9.9);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(link.state(), QAbstractSocket::ConnectingState);
    clock.advance(0.1);
    EXPECT_EQ(log.events,
              (QStringList{QStringLiteral("error:%1 state:0").arg(int(QAbstractSocket::SocketTimeoutError)),
                           "disconnected"}));
}

// A peer that stops answering (gone without a word, a half-open connection) is found by the pings:
// one every 20 s, and the link fails when no byte came back within 10 s of one. Any byte is an
// answer.
TEST(WebSocketLink, APeerThatAnswersNothingIsFoundByThePings) {
    ManualClock clock;
    RawPeer raw;
    WebSocketLink link;
    LinkLog log(link);
    ASSERT_TRUE(openedTo(raw, link, log));
    clock.advance(19.9);
    QTest::qWait(20);
    EXPECT_TRUE(raw.frames().isEmpty()) << "a ping before its time";
    clock.advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.frames() == QStringList{"9:"}; }, 5000));
    raw.write(QByteArray("\x81\x02hi", 4)); // the answer: anything at all
    ASSERT_TRUE(log.waitFor("text:hi"));
    clock.advance(10);
    EXPECT_EQ(link.state(), QAbstractSocket::ConnectedState);
    // From now on the peer is silent.
    clock.advance(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.frames().size() == 2; }, 5000));
    clock.advance(9.9);
    EXPECT_EQ(link.state(), QAbstractSocket::ConnectedState);
    clock.advance(0.1);
    EXPECT_EQ(log.events,
              (QStringList{"connected", "text:hi",
                           QStringLiteral("error:%1 state:0").arg(int(QAbstractSocket::SocketTimeoutError)),
                           "disconnected"}));
}

// Only ws:// is spoken: any other address is refused at open(), with an error and nothing else, and
// nothing goes out.
TEST(WebSocketLink, AnAddressThatIsNoWsOneIsRefusedAtOnce) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int accepted = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] { ++accepted; });
    for (const QString &address : {QStringLiteral("wss://127.0.0.1:%1/"),
                                   QStringLiteral("http://127.0.0.1:%1/"), QStringLiteral("ws:///%1")}) {
        SCOPED_TRACE(address.toStdString());
        WebSocketLink link;
        LinkLog log(link);
        link.open(QUrl(address.arg(server.serverPort())));
        EXPECT_EQ(log.events, QStringList{QStringLiteral("error:%1 state:0")
                                              .arg(int(QAbstractSocket::UnsupportedSocketOperationError))});
        EXPECT_EQ(link.state(), QAbstractSocket::UnconnectedState);
    }
    QTest::qWait(20);
    EXPECT_EQ(accepted, 0);
}
