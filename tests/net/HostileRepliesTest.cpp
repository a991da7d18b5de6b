/*
 * Puts the API client in front of a local TCP peer whose bodies are endless, too large, too slow
 * or only just small enough, and checks how each request ends. A test picks the kind of reply,
 * points the shared client at the peer's port and calls send(), which runs the event loop until a
 * block fires. The peer lives on the same thread, so it answers while that loop runs, and it
 * counts the body bytes it hands out.
 */
#include "NetTestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace nettest;

namespace {

// An API peer that answers every request the same hostile way.
class HostilePeer : public QObject {
public:
    enum class Kind {
        Endless,  // a body that never ends (no length given)
        Declared, // says up front the body is larger than the limit, then sends it
        Drip,     // a byte every 100 ms, never finishing within the deadline
        AtLimit,  // a valid envelope just under the limit
    };
    explicit HostilePeer(Kind kind) : m_kind(kind) {
        // No port is given, so the system picks a free one and url() has to read it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("\r\n\r\n"))
                    answer(socket);
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    qint64 bodyBytesSent() const { return m_sent; }

    // Fills the list with ",1" while the closing "]}}" still fits, then pads with spaces, which
    // JSON allows after the value. For size 36 the 28-byte start grows to 32, the end makes it 35
    // and one space completes it. A size below 31 cannot be met, as the start and end alone take
    // that much.
    static QByteArray validEnvelope(qint64 size) {
        QByteArray body = R"({"error":0,"data":{"list":[1)";
        const QByteArray end = "]}}";
        body.reserve(size);
        while (body.size() + 2 + end.size() <= size)
            body += ",1";
        body += end;
        body += QByteArray(size - body.size(), ' ');
        return body;
    }

private:
    void answer(QTcpSocket *socket) {
        QPointer<QTcpSocket> peer(socket);
        switch (m_kind) {
        case Kind::Endless:
        case Kind::Declared: {
            socket->write(m_kind == Kind::Endless
                              ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[")
                              : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(ZVHTTPAPIManager::kMaxReplyBytes + 2 * 1024 * 1024) +
                                    "\r\n\r\n[");
            // Keeps less than 256 KiB waiting before each new chunk, so m_sent runs only a little
            // ahead of what the socket has passed on. bytesWritten calls it again as the queue
            // drains; the QPointer turns null if the socket is deleted, and the cap on m_sent ends
            // the flood even if the client never hangs up.
            const auto more = [this, peer] {
                while (peer && peer->state() == QAbstractSocket::ConnectedState &&
                       peer->bytesToWrite() < 256 * 1024 && m_sent < 64 * ZVHTTPAPIManager::kMaxReplyBytes) {
                    peer->write(QByteArray(64 * 1024, ' '));
                    m_sent += 64 * 1024;
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, this, more);
            more();
            break;
        }
        case Kind::Drip: {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
            // The socket owns the timer and is the context of the connection, so the drip stops
            // when the socket goes. At ten bytes a second the announced 100000 bytes would take
            // almost three hours.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [this, socket] {
                socket->write(" ");
                ++m_sent;
            });
            timer->start(100);
            break;
        }
        case Kind::AtLimit: {
            const QByteArray body = validEnvelope(ZVHTTPAPIManager::kMaxReplyBytes - 1024);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            m_sent = body.size();
            break;
        }
        }
    }

    Kind m_kind;
    QTcpServer m_server;
    qint64 m_sent = 0;
};

class HostileReplies : public SandboxTest {
protected:
    // The manager outlives the test and SetUp() sets only the timeout, so a 1500 ms deadline left
    // here would cut off requests in later tests.
    void TearDown() override {
        ZVHTTPAPIManager::manager().setDeadlineMs(30000);
        ZVHTTPAPIManager::manager().setTimeoutMs(30000);
    }
};

} // namespace

TEST_F(HostileReplies, EndAtTheSizeLimitOrTheDeadlineWithAClearError) {
    struct Case {
        const char *name;
        HostilePeer::Kind kind;
        qint64 code;
        int timeoutMs, deadlineMs;
    };
    // A reply too large ends at the limit whatever the time limits (long here, so that a slow
    // machine cannot end it by time first); a dripping one fails after 1.5 s in all, although
    // it is never silent for 600 ms.
    for (const Case &c :
         {Case{"endless", HostilePeer::Kind::Endless, ZVHTTPAPIManager::TransportErrorTooLarge, 30000, 30000},
          Case{"declared too large", HostilePeer::Kind::Declared, ZVHTTPAPIManager::TransportErrorTooLarge,
               30000, 30000},
          Case{"dripping", HostilePeer::Kind::Drip, ZVHTTPAPIManager::TransportErrorTimedOut, 600, 1500}}) {
        ZVHTTPAPIManager::manager().setTimeoutMs(c.timeoutMs);
        ZVHTTPAPIManager::manager().setDeadlineMs(c.deadlineMs);
        SCOPED_TRACE(c.name);
        HostilePeer peer(c.kind);
        ZVHTTPAPIManager::manager().setBaseURLForTesting(peer.url());
        installRecordingHooks();
        QElapsedTimer clock;
        clock.start();
        // send() waits at most 10 s for a block, less than the 30 s limits of the first two cases,
        // so those pass only if the size ends them. It then waits 20 ms more, which lets a second
        // call show up in the counts below.
        auto outcome = send("/api/version", ZVRequestMethodGET);
        std::printf("%s reply: error %lld after %lld ms, %lld body bytes sent\n", c.name,
                    static_cast<long long>(outcome->error.code), static_cast<long long>(clock.elapsed()),
                    static_cast<long long>(peer.bodyBytesSent()));
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->error.code, c.code);
        EXPECT_EQ(outcome->error.domain, ZVHTTPAPIManager::kTransportErrorDomain);
        EXPECT_FALSE(outcome->error.localizedDescription().isEmpty());
        // The client stopped taking the body soon after the limit (what the socket buffers hold aside).
        EXPECT_LT(peer.bodyBytesSent(), 2 * ZVHTTPAPIManager::kMaxReplyBytes);
    }
}

TEST_F(HostileReplies, AValidReplyJustUnderTheLimitStillArrives) {
    HostilePeer peer(HostilePeer::Kind::AtLimit);
    ZVHTTPAPIManager::manager().setBaseURLForTesting(peer.url());
    auto outcome = send("/api/hotwar", ZVRequestMethodGET);
    ASSERT_EQ(outcome->successes, 1);
    EXPECT_FALSE(outcome->offMainThread);
    const QJsonArray list = outcome->result->dictionary().value("data").toObject().value("list").toArray();
    // Each further element costs two bytes, so this many means that more than 4,000,000 bytes of
    // body were received and parsed.
    EXPECT_GT(list.size(), 2'000'000);
    EXPECT_EQ(list.last().toInteger(), 1);
}
