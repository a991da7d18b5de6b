// The stand-in keeps the ports of its last run, so the addresses a client stored (pictures of
// its watching history) still lead somewhere after a restart.
#include "sandbox/SandboxServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>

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

} // namespace

TEST(SandboxPorts, ARestartTakesTheLastRunsPortsWhileTheyAreFree) {
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    const QMap<QString, quint16> first = runOnce(file);
    for (const QString &name : kEndpoints)
        EXPECT_GT(first.value(name), 0) << name.toStdString();
    EXPECT_EQ(runOnce(file), first);
    EXPECT_EQ(runOnce(file, true), first) << "a fresh start forgets the users, not the ports";

    // Another program took the API port meanwhile: the service starts on another one, keeps the
    // rest, and the next run keeps the new one.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, first.value("http")));
    const QMap<QString, quint16> moved = runOnce(file);
    EXPECT_NE(moved.value("http"), first.value("http"));
    EXPECT_GT(moved.value("http"), 0);
    for (const char *name : {"heartbeat", "chat", "push"})
        EXPECT_EQ(moved.value(name), first.value(name)) << name;
    squatter.close();
    EXPECT_EQ(runOnce(file), moved);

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
