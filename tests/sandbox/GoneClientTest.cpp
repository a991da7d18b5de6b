// A late answer (a delayed fault, a route that answers later) to a client that has already
// closed its connection: the stand-in drops it and goes on serving.
#include "Fetch.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using sandboxtest::fetch;
using sandboxtest::post;

namespace {

// Sends one request on a raw connection and closes it before any answer can come.
void askAndLeave(quint16 port, const QByteArray &method, const QByteArray &path) {
    auto *socket = new QTcpSocket;
    socket->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(socket->waitForConnected(5000));
    socket->write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(socket->waitForBytesWritten(5000));
    socket->disconnectFromHost(); // gone before any answer: the stand-in sees the request, then the end
    delete socket;
}

} // namespace

TEST(SandboxGoneClient, ALateAnswerToAClientThatLeftIsDroppedAndTheServiceGoesOn) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    const quint16 port = quint16(QUrl(base).port());
    // A route that keeps its reply and answers later, as the slow gift and reward answers do.
    server.http().route(QStringLiteral("/test/slow"), [&server](const SandboxRequest &, SandboxReply reply) {
        QTimer::singleShot(200, &server, [reply]() mutable { reply.sendJson(Envelope::ok()); });
    });
    ASSERT_EQ(post(base + "/sandbox/fault", {{"path", "/api/home"}, {"kind", "delay"}, {"ms", 200}})
                  .json()
                  .value("error")
                  .toInt(-1),
              0);

    struct Case {
        const char *name;
        QByteArray method;
        QByteArray path;
    };
    for (const Case &c :
         {Case{"delayed fault", "POST", "/api/home"}, Case{"slow route", "GET", "/test/slow"}}) {
        SCOPED_TRACE(c.name);
        askAndLeave(port, c.method, c.path);
        const QString path = QString::fromLatin1(c.path);
        ASSERT_TRUE(server.requestLog().waitFor(path));
        // Until the late answer has been tried, the entry has no time; then it is logged as
        // never answered.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto entries = server.requestLog().entries(path);
                return !entries.isEmpty() && entries.last().elapsed_ms >= 0;
            },
            5000));
        const auto entries = server.requestLog().entries(path);
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.last().status, 0);
        EXPECT_EQ(fetch(base + "/debug/echo").status, 200);
    }
}
