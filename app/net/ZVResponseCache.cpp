#include "app/net/ZVResponseCache.h"

#include "platform/foundation/FileUtil.h"

#include <QStandardPaths>

const QString ZVResponseCache::kName = QStringLiteral("com.brevmoor.restApiCache");

namespace {
std::unique_ptr<ZVResponseCache::Cache> makeCache() {
    // The program's cache folder holds what the service said about the user: the owner's alone,
    // also where an earlier build made it open to others.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    FileUtil::ensurePrivateDir(root);
    return std::make_unique<ZVResponseCache::Cache>(ZVResponseCache::kName, root, ZVResponseCache::codec(),
                                                    ZVResponseCache::kAgeLimitSeconds,
                                                    ZVResponseCache::kSizeLimitBytes);
}
// Never destroyed: the database connection must not be torn down after the application
// object is gone at exit.
ZVResponseCache::Cache *&slot() {
    static ZVResponseCache::Cache *cache = nullptr;
    return cache;
}
} // namespace

ZVResponseCache::Cache &ZVResponseCache::sharedCache() {
    static const bool made = [] {
        if (!slot())
            slot() = makeCache().release();
        return true;
    }();
    Q_UNUSED(made);
    return *slot();
}

void ZVResponseCache::reopenForTesting() {
    delete slot();
    slot() = makeCache().release();
}

ZVResponseCache::Cache::Codec ZVResponseCache::codec() {
    return {[](const std::shared_ptr<ZVAPIResult> &r) { return r ? r->archive() : QByteArray(); },
            [](const QByteArray &bytes) -> std::optional<std::shared_ptr<ZVAPIResult>> {
                auto r = ZVAPIResult::unarchive(bytes);
                if (!r)
                    return std::nullopt;
                return r;
            }};
}
