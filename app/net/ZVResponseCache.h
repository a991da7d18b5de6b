#pragma once

#include "app/net/ZVAPIResult.h"
#include "platform/cache/KVCache.h"

#include <memory>

// The process-wide response cache "com.brevmoor.restApiCache": API results by cache key, in
// memory and on disk (archived form), the disk layer bounded to 7 days and 30 MiB.
class ZVResponseCache {
public:
    static const QString kName;                         // "com.brevmoor.restApiCache"
    static constexpr double kAgeLimitSeconds = 604800;  // 7 days
    static constexpr qint64 kSizeLimitBytes = 31457280; // 30 MiB

    using Cache = KVCache<std::shared_ptr<ZVAPIResult>>;

    // Made on first use, in the user's cache folder.
    static Cache &sharedCache();
    // Opens the shared cache afresh in the current cache folder (tests give each case a home).
    static void reopenForTesting();

    static Cache::Codec codec();
};
