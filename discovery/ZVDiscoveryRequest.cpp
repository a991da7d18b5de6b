/*
 * Sends a POST and brings its outcome back through a success and a failure callback that share one
 * completion. Both check first that the owner still lives.
 */
#include "discovery/ZVDiscoveryRequest.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVHTTPAPIManager.h"

#include <QPointer>

void ZVDiscoveryRequest::post(QObject *owner, const QString &path, std::optional<QVariantMap> params,
                              bool enableCache, std::function<bool()> isCurrent, Parse parse,
                              Completion completion) {
    auto request = ZVAPIRequest::create(std::move(params), path, ZVRequestMethodPOST);
    request->setEnableCache(enableCache);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    QPointer<QObject> self(owner);
    // Both callbacks need the completion, so it is moved once into an object they share.
    auto done = std::make_shared<Completion>(std::move(completion));
    request->sendRequestSuccess(
        [self, done, isCurrent = std::move(isCurrent),
         parse = std::move(parse)](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            // A missing or stale result skips only the parsing; the completion below still runs,
            // without an error.
            if (result && (!isCurrent || isCurrent()))
                parse(result->dictionary());
            // The owner is tested again because parsing may run code that destroys it.
            if (self && *done)
                (*done)(std::nullopt);
        },
        [self, done](const ZVError &error) {
            if (self && *done)
                (*done)(error);
        });
}

QString ZVDiscoveryRequest::pathWithId(const QString &prefix, const QString &id) {
    if (id.isEmpty())
        return {};
    return ZVHTTPAPIManager::pathWithSegment(prefix, id);
}
