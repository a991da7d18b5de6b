// The stand-in as a slow link: a "slow" fault holds an answer, then lets it out at a pace, on
// timers, over real loopback connections that the request log tells apart.
#include "Fetch.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using sandboxtest::fetch;
using sandboxtest::post;

namespace {

constexpr int kBodyBytes = 24000;

// One keep-alive connection driven by hand, noting when the bytes of an answer came.
class RawClient {
public:
    bool open(quint16 port) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }
    void ask(const QByteArray &path) {
        m_socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
        m_clock.start();
        firstByte_ms = -1;
    }
    // The whole answer (head and body), or what came of it within timeout_ms.
    QByteArray answer(int timeout_ms = 10000) {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                if (m_socket.bytesAvailable() > 0 && firstByte_ms < 0)
                    firstByte_ms = m_clock.elapsed();
                got += m_socket.readAll();
                return complete(got);
            },
            timeout_ms);
        return got;
    }
    // Waits until some bytes of the answer came, and returns them.
    QByteArray someBytes() {
        (void)QTest::qWaitFor([&] { return m_socket.bytesAvailable() > 0; }, 5000);
        return m_socket.readAll();
    }
    qint64 elapsed_ms() const { return m_clock.elapsed(); }
    void leave() { m_socket.abort(); }

    qint64 firstByte_ms = -1;

private:
    static bool complete(const QByteArray &answer) {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const qsizetype at = answer.toLower().indexOf("content-length:");
        if (at < 0 || at > headEnd)
            return false;
        const qsizetype length =
            answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        return answer.size() >= headEnd + 4 + length;
    }

    QTcpSocket m_socket;
    QElapsedTimer m_clock;
};

class SlowLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.http().route(QStringLiteral("/test/big"), [](const SandboxRequest &, SandboxReply reply) {
            reply.send(QByteArray(kBodyBytes, 'x'), "application/octet-stream");
        });
        port = quint16(QUrl(server.baseUrl()).port());
    }
    void slow(const QString &path, int ms, int bytesPerSecond, int count = 1) {
        const QJsonObject set = post(server.baseUrl() + "/sandbox/fault", {{"path", path},
                                                                           {"kind", "slow"},
                                                                           {"ms", ms},
                                                                           {"bytesPerSecond", bytesPerSecond},
                                                                           {"count", count}})
                                    .json();
        ASSERT_EQ(set.value("error").toInt(-1), 0);
    }

    SandboxServer server;
    quint16 port = 0;
};

} // namespace

TEST_F(SlowLink, AnAnswerIsHeldThenLetOutAtItsPaceWhileTheServiceAnswersOthers) {
    constexpr int kHold_ms = 300, kRate = 20000; // the body takes 1.2 s at that pace
    slow("/test/big", kHold_ms, kRate);
    RawClient client;
    ASSERT_TRUE(client.open(port));
    client.ask("/test/big");
    // Meanwhile the service answers at once on another connection: nothing waits for the pace.
    QElapsedTimer other;
    other.start();
    EXPECT_EQ(fetch(server.baseUrl() + "/debug/echo").status, 200);
    EXPECT_LT(other.elapsed(), kHold_ms);

    const QByteArray answer = client.answer();
    ASSERT_TRUE(answer.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(answer.endsWith(QByteArray(100, 'x')));
    EXPECT_EQ(answer.size() - answer.indexOf("\r\n\r\n") - 4, kBodyBytes);
    // Held, then trickled: the pace is never beaten, however late the timers run.
    EXPECT_GE(client.firstByte_ms, kHold_ms - 20);
    const qint64 pacing_ms = client.elapsed_ms() - client.firstByte_ms;
    EXPECT_GE(pacing_ms, 1000LL * kBodyBytes / kRate * 9 / 10);
    const auto logged = server.requestLog().entries("/test/big");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().status, 200);
    EXPECT_GE(logged.first().elapsed_ms, kHold_ms + pacing_ms * 9 / 10); // logged once all went

    // The fault was used up: the next answer on the same connection comes whole at once.
    client.ask("/test/big");
    const QByteArray next = client.answer();
    EXPECT_TRUE(next.startsWith("HTTP/1.1 200"));
    EXPECT_LT(client.elapsed_ms(), kHold_ms);
}

TEST_F(SlowLink, AClientThatLeavesMidAnswerEndsThePacing) {
    slow("/test/big", 0, 2000); // twelve seconds of answer
    RawClient client;
    ASSERT_TRUE(client.open(port));
    client.ask("/test/big");
    const QByteArray first = client.someBytes();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), kBodyBytes / 4);
    client.leave();
    // The rest is dropped with the connection: logged unanswered long before it could have gone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto logged = server.requestLog().entries("/test/big");
            return !logged.isEmpty() && logged.first().elapsed_ms >= 0;
        },
        5000));
    const SandboxRequestLog::Entry entry = server.requestLog().entries("/test/big").first();
    EXPECT_EQ(entry.status, 0);
    EXPECT_LT(entry.elapsed_ms, 5000);
    EXPECT_EQ(fetch(server.baseUrl() + "/debug/echo").status, 200);
}

TEST_F(SlowLink, RequestsCarryTheNumberOfTheConnectionTheyCameOn) {
    RawClient kept, other;
    ASSERT_TRUE(kept.open(port));
    ASSERT_TRUE(other.open(port));
    kept.ask("/debug/echo");
    ASSERT_FALSE(kept.answer().isEmpty());
    other.ask("/debug/echo");
    ASSERT_FALSE(other.answer().isEmpty());
    kept.ask("/debug/echo");
    ASSERT_FALSE(kept.answer().isEmpty());

    const auto logged = server.requestLog().entries("/debug/echo");
    ASSERT_EQ(logged.size(), 3);
    EXPECT_GT(logged[0].connection, 0);
    EXPECT_EQ(logged[2].connection, logged[0].connection);
    EXPECT_NE(logged[1].connection, logged[0].connection);
    const QJsonArray listed = fetch(server.baseUrl() + "/sandbox/requests?path=/debug/echo")
                                  .json()
                                  .value("data")
                                  .toObject()
                                  .value("requests")
                                  .toArray();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[1].toObject().value("connection").toInt(), logged[1].connection);
}
