#pragma once

// What the benchmarks of the app's screens share: the stand-in service on loopback, with the API
// client pointed at it.
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "bench/BenchSupport.h"
#include "discovery/HotLivingViewModel.h"
#include "sandbox/SandboxServer.h"

#include <QUrl>

#include <cstdio>
#include <functional>
#include <memory>

namespace bench {

// Starts the stand-in and points the API client at it; false, having said so, when it did not start.
inline bool startSandbox(SandboxServer &server) {
    if (!server.start()) {
        std::printf("the stand-in service did not start\n");
        return false;
    }
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    return true;
}

// Every page of the hot list the API client's service serves, loaded one after the other.
inline QList<std::shared_ptr<IdsFeedItem>> hotListRooms() {
    HotLivingViewModel vm;
    bool done = false;
    std::function<void()> next = [&] {
        vm.loadMoreDataWith([&](const std::optional<ZVError> &) {
            if (vm.isHaveMoreData())
                next();
            else
                done = true;
        });
    };
    next();
    waitFor([&] { return done; }, 20000);
    return vm.item() ? vm.item()->data() : QList<std::shared_ptr<IdsFeedItem>>();
}

} // namespace bench
