#pragma once

// The stand-in's ports named to the program as `zorv --services <ports>` names them.

#include "app/LaunchOptions.h"
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>

namespace zorvtest {

// Names `service`'s ports in the launch options: the chat, push and heartbeat clients then reach
// its endpoints as in the client. False when they do not parse. A test that names them puts the
// options back (LaunchOptions::current() = LaunchOptions()) when it ends.
inline bool nameStandInPorts(const SandboxServer &service) {
    const QString ports =
        QString::fromUtf8(QJsonDocument(service.portsJson()).toJson(QJsonDocument::Compact));
    return LaunchOptions::current().parse({QStringLiteral("zorv"), QStringLiteral("--services"), ports});
}

} // namespace zorvtest
