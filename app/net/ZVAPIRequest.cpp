/*
 * Sends one call through the shared HTTP manager and settles its outcome. Both of the manager's
 * callbacks end in handleResult(), which stores a good result or looks for a stored one after a
 * failure. Both steps compute cacheKey() when the answer arrives, so changing the parameters or
 * the key during a call changes where its result is stored or sought.
 */
#include "app/net/ZVAPIRequest.h"

#include "app/net/ZVResponseCache.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {
// A parameter value as the key shows it: texts as they are, numbers in decimal, booleans as
// 1 or 0, anything else as compact JSON.
QString keyText(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // toString() gives an empty text for a map or a list, which would let calls with different
    // contents share a key.
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    default:
        return v.toString();
    }
}
} // namespace

std::shared_ptr<ZVAPIRequest> ZVAPIRequest::create(std::optional<QVariantMap> params, const QString &path,
                                                   qint64 method) {
    // make_shared cannot reach the private constructor. The shared owner made here is what
    // shared_from_this() in sendRequestSuccess() relies on.
    return std::shared_ptr<ZVAPIRequest>(new ZVAPIRequest(std::move(params), path, method));
}

ZVAPIRequest::ZVAPIRequest(std::optional<QVariantMap> params, const QString &path, qint64 method)
    : m_params(std::move(params)), m_path(path), m_method(method) {}

QString ZVAPIRequest::cacheKey() const {
    if (!m_cacheKey.isEmpty())
        return m_cacheKey;
    QString key = m_path;
    if (m_params && !m_params->isEmpty()) {
        // QVariantMap runs in key order, so equal parameters always give the same key.
        key += u'?';
        for (auto it = m_params->cbegin(); it != m_params->cend(); ++it)
            key += it.key() + u'=' + keyText(it.value());
    }
    return key;
}

void ZVAPIRequest::sendRequestSuccess(ZVAPISuccessBlock success, ZVAPIFailureBlock failure) {
    auto self = shared_from_this();
    m_operation = ZVHTTPAPIManager::manager().sendRequestWithPath(
        m_path, m_method, m_params.value_or(QVariantMap()),
        [self, success, failure](const std::shared_ptr<ZVAPIResult> &result) {
            self->handleResult(result, nullptr, success, failure);
        },
        [self, success, failure](const ZVError &error) {
            self->handleResult(nullptr, &error, success, failure);
        },
        m_silenceLimitMs);
}

void ZVAPIRequest::handleResult(const std::shared_ptr<ZVAPIResult> &result, const ZVError *error,
                                const ZVAPISuccessBlock &success, const ZVAPIFailureBlock &fail) {
    if (error && error->code != 0) {
        if (m_enableCache) {
            // The first test is for a found entry, the second for a result in it; without both,
            // the failure is reported.
            if (auto stored = ZVResponseCache::sharedCache().object(cacheKey()); stored && *stored) {
                if (success)
                    success(*stored);
                return;
            }
        }
        if (fail)
            fail(*error);
        return;
    }
    // An error with code 0 also gets here, without a result: nothing is stored then, and success
    // receives null.
    if (m_enableCache && result)
        ZVResponseCache::sharedCache().setObject(cacheKey(), result);
    if (success)
        success(result);
}
