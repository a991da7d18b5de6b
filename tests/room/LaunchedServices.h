#pragma once

// The whole program's start against an in-process stand-in, as `zorv --services <ports>` has it.

#include "StandInPorts.h"
#include "app/GlobalAppService.h"
#include "app/net/ZVHTTPAPIManager.h"

namespace roomtest {

// Names the stand-in's ports in the launch options. The API manager lives as long as the process
// and an earlier test may have made it, aimed at that test's own service: it asks where the
// launched program would.
inline bool launchWithServices(SandboxServer &service) {
    if (!zorvtest::nameStandInPorts(service))
        return false;
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(GlobalAppService::getAppHost()));
    return true;
}

} // namespace roomtest
