#pragma once

// The whole program's start against an in-process stand-in, as `zorv --services <ports>` has it.

#include "app/GlobalAppService.h"
#include "app/LaunchOptions.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>

namespace roomtest {

// Names the stand-in's ports in the launch options. The API manager lives as long as the process
// and an earlier test may have made it, aimed at that test's own service: it asks where the
// launched program would.
inline bool launchWithServices(SandboxServer &service) {
    const QString ports =
        QString::fromUtf8(QJsonDocument(service.portsJson()).toJson(QJsonDocument::Compact));
    if (!LaunchOptions::current().parse({QStringLiteral("zorv"), QStringLiteral("--services"), ports}))
        return false;
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(GlobalAppService::getAppHost()));
    return true;
}

} // namespace roomtest
