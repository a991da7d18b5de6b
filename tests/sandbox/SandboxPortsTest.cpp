// The stand-in keeps the ports of its last run, so the addresses a client stored (pictures of
// its watching history) still lead somewhere after a restart.
#include "sandbox/SandboxServer.h"

#include <QCoreApplication>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList kEndpoints = {"http", "heartbeat", "chat", "push"};

QMap<QString, quint16> portsOf(const SandboxServer &server) {
    QMap<QString, quint16> out;
    for (const QString &name : kEndpoints)
        out.insert(name, server.port(name));
    return out;
}

QMap<QString, quint16> runOnce(const QString &stateFile, bool fresh = false) {
    QMap<QString, quint16> ports;
    {
        SandboxServer server;
        server.useStateFile(stateFile, fresh);
        EXPECT_TRUE(server.start());
        ports = portsOf(server);
    }
    // Some of the service's listeners close through deferred deletion: let them go, as they do
    // when a stopped service's process carries on or exits.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ports;
}

// The endpoints whose port in `ports` another program holds now (a connection of a test running
// beside this one may have been given one as its own port): a restart cannot keep those.
QSet<QString> heldElsewhere(const QMap<QString, quint16> &ports) {
    QSet<QString> held;
    for (const QString &name : kEndpoints) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, ports.value(name)))
            held.insert(name);
    }
    return held;
}

// A restart keeps `want`'s ports, but those another program holds as it starts.
void expectRestartKeeps(const QString &stateFile, bool fresh, const QMap<QString, quint16> &want) {
    const QSet<QString> held = heldElsewhere(want);
    const QMap<QString, quint16> got = runOnce(stateFile, fresh);
    for (const QString &name : kEndpoints)
        if (!held.contains(name)) {
            EXPECT_EQ(got.value(name), want.value(name)) << name.toStdString();
        }
}

} // namespace

TEST(SandboxPorts, ARestartTakesTheLastRunsPortsWhileTheyAreFree) {
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    const QMap<QString, quint16> first = runOnce(file);
    for (const QString &name : kEndpoints)
        EXPECT_GT(first.value(name), 0) << name.toStdString();
    expectRestartKeeps(file, false, first);
    {
        SCOPED_TRACE("a fresh start forgets the users, not the ports");
        expectRestartKeeps(file, true, first);
    }

    // Another program took the API port meanwhile: the service starts on another one, keeps the
    // rest, and the next run keeps the new one.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, first.value("http")));
    const QSet<QString> held = heldElsewhere(first);
    const QMap<QString, quint16> moved = runOnce(file);
    EXPECT_NE(moved.value("http"), first.value("http"));
    EXPECT_GT(moved.value("http"), 0);
    for (const char *name : {"heartbeat", "chat", "push"})
        if (!held.contains(name)) {
            EXPECT_EQ(moved.value(name), first.value(name)) << name;
        }
    squatter.close();
    expectRestartKeeps(file, false, moved);

    // Ports asked for by the caller win.
    SandboxServer named;
    named.useStateFile(file, false);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 free = probe.serverPort();
    probe.close();
    ASSERT_TRUE(named.start({{"http", free}}));
    EXPECT_EQ(named.httpPort(), free);
}

// Stopped, the service cuts every connection and refuses new ones, as a crashed one does; started
// again on its ports it answers as before.
TEST(SandboxPorts, AStoppedServiceCutsItsConnectionsAndStartsAgainOnItsPorts) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QMap<QString, quint16> ports = portsOf(server);

    // An API connection kept alive after an answer, a heartbeat connection and two web sockets.
    QTcpSocket api;
    api.connectToHost(QHostAddress::LocalHost, ports.value("http"));
    ASSERT_TRUE(api.waitForConnected(5000));
    api.write("GET /sandbox/none HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.bytesAvailable() > 0; }, 5000));
    QTcpSocket heartbeat;
    heartbeat.connectToHost(QHostAddress::LocalHost, ports.value("heartbeat"));
    ASSERT_TRUE(heartbeat.waitForConnected(5000));
    QWebSocket chat, push;
    chat.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(ports.value("chat"))));
    push.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(ports.value("push"))));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return chat.state() == QAbstractSocket::ConnectedState &&
                   push.state() == QAbstractSocket::ConnectedState;
        },
        5000));

    server.stop();
    const QList<std::function<bool()>> cut = {
        [&] { return api.state() == QAbstractSocket::UnconnectedState; },
        [&] { return heartbeat.state() == QAbstractSocket::UnconnectedState; },
        [&] { return chat.state() == QAbstractSocket::UnconnectedState; },
        [&] { return push.state() == QAbstractSocket::UnconnectedState; },
    };
    for (int i = 0; i < cut.size(); ++i)
        EXPECT_TRUE(QTest::qWaitFor(cut[i], 5000)) << kEndpoints[i].toStdString();
    for (const QString &name : kEndpoints) {
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, ports.value(name));
        EXPECT_FALSE(refused.waitForConnected(5000)) << name.toStdString();
        EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError) << name.toStdString();
    }

    ASSERT_TRUE(server.start(server.ports()));
    EXPECT_EQ(portsOf(server), ports);
    for (const QString &name : kEndpoints) {
        QTcpSocket again;
        again.connectToHost(QHostAddress::LocalHost, ports.value(name));
        EXPECT_TRUE(again.waitForConnected(5000)) << name.toStdString();
    }
    chat.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(ports.value("chat"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.state() == QAbstractSocket::ConnectedState; }, 5000));
}
