#pragma once

#include "app/net/ZVHTTPAPIManager.h"

#include <QVariantMap>

#include <memory>
#include <optional>

// One server call: parameters, path and method code, optionally cached. With caching on,
// every successful result is stored under the request's cache key, and a later failure of
// the same call is answered from the cache through the success block, so a screen can show
// its last known content when offline.
class ZVAPIRequest : public std::enable_shared_from_this<ZVAPIRequest> {
public:
    static std::shared_ptr<ZVAPIRequest> create(std::optional<QVariantMap> params, const QString &path,
                                                qint64 method);

    const std::optional<QVariantMap> &params() const { return m_params; }
    std::optional<QVariantMap> &params() { return m_params; }
    const QString &path() const { return m_path; }
    qint64 method() const { return m_method; }
    bool enableCache() const { return m_enableCache; }
    void setEnableCache(bool on) { m_enableCache = on; }
    // An explicit key; when empty the key is computed from the path and the parameters.
    void setCacheKey(const QString &key) { m_cacheKey = key; }
    QString cacheKey() const;
    ZVRequestOperation operation() const { return m_operation; }
    // This call's own limit on silence (ZVHTTPAPIManager::sendRequestWithPath); 0 keeps the
    // manager's.
    int silenceLimitMs() const { return m_silenceLimitMs; }
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
    // The limit of a call whose answer the user waits on with a way back of its own (a screen
    // behind its load-status overlay, the stream's address): a link that drops everything fails
    // it soon enough for that way back's own tries to run, rather than after the common limit.
    static constexpr int kScreenContentSilenceMs = 5000;

    // Exactly one of the blocks runs, once, on the main thread. The request keeps itself
    // alive until then.
    void sendRequestSuccess(ZVAPISuccessBlock success, ZVAPIFailureBlock failure);

private:
    ZVAPIRequest(std::optional<QVariantMap> params, const QString &path, qint64 method);
    void handleResult(const std::shared_ptr<ZVAPIResult> &result, const ZVError *error,
                      const ZVAPISuccessBlock &success, const ZVAPIFailureBlock &fail);

    std::optional<QVariantMap> m_params;
    QString m_path;
    qint64 m_method;
    bool m_enableCache = false;
    QString m_cacheKey;
    ZVRequestOperation m_operation;
    int m_silenceLimitMs = 0;
};
