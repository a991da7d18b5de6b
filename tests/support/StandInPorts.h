#pragma once

// The stand-in's ports named to the program as `zorv --services <ports>` names them.

#include "app/LaunchOptions.h"
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zorvtest {

// Names `service`'s ports in the launch options: the chat, push and heartbeat clients then reach
// its endpoints as in the client. False when they do not parse. A test that names them puts the
// options back (LaunchOptions::current() = LaunchOptions()) when it ends.
inline bool nameStandInPorts(const SandboxServer &service) {
    const QString ports =
        QString::fromUtf8(QJsonDocument(service.portsJson()).toJson(QJsonDocument::Compact));
    return LaunchOptions::current().parse({QStringLiteral("zorv"), QStringLiteral("--services"), ports});
}

// Starts `service` on free ports below the system's range of ports for outgoing connections,
// picked at random: a test that stops the stand-in and starts it again on the same ports then
// cannot find one of them taken meanwhile by some connection's own end (the client's attempts
// to reach the stand-in while it is away, or any other program's). False when none could be had.
bool startOnQuietPorts(SandboxServer &service);

// Posts one of the stand-in's test controls (`/sandbox/...`) with its parameters as JSON, over
// loopback as a developer's curl would, and returns the answer envelope's error code (0 done,
// -1 no answer within 5 s).
int standInControl(const SandboxServer &service, const QString &path, const QJsonObject &params);

} // namespace zorvtest
