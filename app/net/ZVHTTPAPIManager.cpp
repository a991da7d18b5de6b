/*
 * Sends API requests and turns each reply into a ZVAPIResult or a ZVError for the caller's blocks.
 * sendRequestWithPath() and postFormDataWithPath() refuse a bad path, build the request through
 * makeRequest() and hand it to BoundedReply with limits(). The reply comes back to
 * handleResultData(), which sorts out transport failures, decodes the body here or on a worker,
 * and ends in finish(). There the outage notice and ZVErrorHandler go first, then the caller's
 * block. The credentials provider and the PUT/PATCH encoder flag are state that carries over from
 * one request to the next.
 */
#include "app/net/ZVHTTPAPIManager.h"

#include "app/GlobalAppService.h"
#include "app/ZVOutageNotice.h"
#include "app/net/ZVErrorHandler.h"
#include "app/net/ZVServiceAnswer.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/net/BoundedReply.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

const QString ZVHTTPAPIManager::kTransportErrorDomain = QStringLiteral("ZVURLErrorDomain");

namespace {
// Pairs come out in key order, since QVariantMap is sorted. Key and value are encoded separately,
// so a "&" or "=" within them cannot split a pair: {a: "1&2", b: "x y"} gives a=1%262&b=x%20y. A
// value QVariant cannot turn into text leaves an empty right side.
QByteArray percentEncodedPairs(const QVariantMap &params) {
    QByteArray out;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(it.key());
        out += '=';
        out += QUrl::toPercentEncoding(it.value().toString());
    }
    return out;
}

// Kept outside the manager, so a provider can be set before manager() first runs; it starts out
// empty.
ZVAPICredentialsProvider &credentialsProvider() {
    static ZVAPICredentialsProvider provider;
    return provider;
}

QByteArray jsonBody(const QVariantMap &params) {
    return QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
}

// `status` 0 stands for no HTTP status and leaves the "status" entry out of the user info.
ZVError transportError(qint64 code, const QString &description, int status = 0) {
    ZVError e;
    e.domain = ZVHTTPAPIManager::kTransportErrorDomain;
    e.code = code;
    e.userInfo.insert(ZVError::kLocalizedDescriptionKey, description);
    if (status)
        e.userInfo.insert(QStringLiteral("status"), status);
    return e;
}

// handleResultData() asks this only after its status check, so HTTP errors such as 404 do not fall
// into the default here. RemoteHostClosedError, for one, does and becomes -1005.
qint64 transportCode(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out cancels the reply
        return ZVHTTPAPIManager::TransportErrorTimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return ZVHTTPAPIManager::TransportErrorCannotConnect;
    default:
        return ZVHTTPAPIManager::TransportErrorConnectionLost;
    }
}
} // namespace

void ZVMultipartFormData::appendPartWithFileData(const QByteArray &data, const QString &name,
                                                 const QString &fileName, const QString &mimeType) {
    QHttpPart part;
    // One arg() call fills both places in a single pass, so a "%2" inside the name is not replaced
    // by the file name.
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
    part.setBody(data);
    m_multipart->append(part);
}

void ZVMultipartFormData::appendPartWithFormData(const QByteArray &data, const QString &name) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(data);
    m_multipart->append(part);
}

QString ZVHTTPAPIManager::messageForUser(const ZVError &error) {
    if (isTransportFailure(error))
        return QStringLiteral("网络异常，请稍后重试");
    return error.localizedDescription();
}

ZVHTTPAPIManager &ZVHTTPAPIManager::manager() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static ZVHTTPAPIManager *instance = new ZVHTTPAPIManager;
    return *instance;
}

ZVHTTPAPIManager::ZVHTTPAPIManager() : m_baseURL(GlobalAppService::getAppHost()) {
    // API calls never follow a redirect to another host: the token headers would go with it.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

namespace {
// Whether any object inside the value has a key whose value is null.
bool hasDroppableNull(const QJsonValue &value) {
    // Nulls in a list do not count, as droppingNulls() keeps them: [null] gives false,
    // {"a":[{"b":null}]} true.
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue child = it.value();
            if (child.isNull() || hasDroppableNull(child))
                return true;
        }
    } else if (value.isArray()) {
        const QJsonArray a = value.toArray();
        for (const QJsonValue &child : a)
            if (hasDroppableNull(child))
                return true;
    }
    return false;
}
} // namespace

QJsonValue ZVHTTPAPIManager::droppingNulls(const QJsonValue &value) {
    // Most replies carry no null: they are handed on untouched, without a copy.
    if (!hasDroppableNull(value))
        return value;
    // Only branches that hold a droppable null are rebuilt. {"a":null,"b":[null,{"c":null}]}
    // becomes {"b":[null,{}]}: "a" goes, the list's own null stays, and the object emptied of "c"
    // remains as {}.
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end();) {
            const QJsonValue child = it.value();
            if (child.isNull()) {
                // erase() already returns the next entry, so stepping on as well would skip one.
                it = out.erase(it);
                continue;
            }
            if (hasDroppableNull(child))
                it.value() = droppingNulls(child);
            ++it;
        }
        return out;
    }
    QJsonArray out = value.toArray();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (hasDroppableNull(out.at(i)))
            out.replace(i, droppingNulls(out.at(i)));
    return out;
}

QString ZVHTTPAPIManager::pathWithSegment(const QString &prefix, const QString &segment) {
    // Percent-encoding leaves dots alone, and resolving the path against the base address would
    // then fold these two away.
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return {};
    // "/" and "?" are encoded too: prefix "/room" with "a/b?c" gives "/room/a%2Fb%3Fc".
    const QByteArray encoded = QUrl::toPercentEncoding(segment);
    QString path = prefix;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + QString::fromLatin1(encoded);
}

QNetworkRequest ZVHTTPAPIManager::makeRequest(const QString &path, const QVariantMap &queryParams) const {
    QUrl url = m_baseURL.resolved(QUrl(path, QUrl::StrictMode));
    // setQuery() replaces a query already in `path`; without parameters that query stays.
    if (!queryParams.isEmpty())
        url.setQuery(QString::fromLatin1(percentEncodedPairs(queryParams)), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    setCommonHttpHeader(request);
    return request;
}

void ZVHTTPAPIManager::setCommonHttpHeader(QNetworkRequest &request) const {
    for (const auto &[name, value] : commonHttpHeaders())
        request.setRawHeader(name, value);
}

QList<QPair<QByteArray, QByteArray>> ZVHTTPAPIManager::commonHttpHeaders() {
    // Computed for every request: a header whose value is missing right now is left out.
    QList<QPair<QByteArray, QByteArray>> headers;
    const QByteArray deviceId = GlobalAppService::manager().deviceIdentifier().toUtf8();
    if (!deviceId.isEmpty()) {
        headers.append({"dev_id", deviceId});
        headers.append({"X-ZORV-DEV", deviceId});
    }
    const QString version = GlobalAppService::manager().versionBuild();
    if (!version.isNull())
        headers.append({"X-ZORV-V", version.toUtf8()});
    if (!credentialsProvider())
        return headers;
    const ZVAPICredentials credentials = credentialsProvider()();
    if (!credentials.tokenId.isEmpty()) {
        const QByteArray token = credentials.tokenId.toUtf8();
        headers.append({"token", token});
        headers.append({"X-ZORV-TOKEN", token});
    }
    if (!credentials.userId.isEmpty())
        headers.append({"acc_id", credentials.userId.toUtf8()});
    return headers;
}

void ZVHTTPAPIManager::setCredentialsProvider(ZVAPICredentialsProvider provider) {
    credentialsProvider() = std::move(provider);
}

// Returns true when the path is refused, and the caller must then send nothing. An empty or null
// path, such as pathWithSegment() gives for "..", is refused as well. The error goes straight to
// ZVErrorHandler, not through finish(), so it does not touch the outage notice.
bool ZVHTTPAPIManager::refuseBadPath(const QString &path, const ZVAPIFailureBlock &failure) {
    if (path.startsWith(u'/'))
        return false;
    // Answered later, as any other failure is, never from inside the call.
    DelayedCalls::onMain(this, [failure] {
        const ZVError error = transportError(TransportErrorBadURL, QStringLiteral("unsupported URL"));
        ZVErrorHandler::handleAPIError(error);
        if (failure)
            failure(error);
    });
    return true;
}

ZVRequestOperation ZVHTTPAPIManager::sendRequestWithPath(const QString &path, qint64 method,
                                                         const QVariantMap &params, ZVAPISuccessBlock success,
                                                         ZVAPIFailureBlock failure, int silenceMs) {
    // Stands before the path check, so an unknown method runs no block even with a bad path.
    if (method < ZVRequestMethodGET || method > ZVRequestMethodPATCH)
        return {};
    if (refuseBadPath(path, failure))
        return {};
    const net::ReplyLimits bounds = limits(silenceMs);
    const auto bodyRequest = [&](const QByteArray &verb, bool json) {
        QNetworkRequest request = makeRequest(path, {});
        QByteArray body;
        if (!params.isEmpty()) {
            body = json ? jsonBody(params) : percentEncodedPairs(params);
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              json ? QByteArrayLiteral("application/json")
                                   : QByteArrayLiteral("application/x-www-form-urlencoded"));
        }
        return start(request, verb, body, bounds, std::move(success), std::move(failure));
    };
    switch (method) {
    case ZVRequestMethodGET:
        return start(makeRequest(path, params), "GET", {}, bounds, std::move(success), std::move(failure));
    case ZVRequestMethodPOST:
        // Set by a POST that passes the checks above, with or without parameters, and never reset;
        // postFormDataWithPath() leaves it alone. A PUT of {a: 1} thus sends a=1 before such a
        // POST and {"a":1} after it.
        m_jsonEncoderInstalled = true;
        return bodyRequest("POST", true);
    case ZVRequestMethodPUT:
        return bodyRequest("PUT", m_jsonEncoderInstalled);
    case ZVRequestMethodDELETE:
        return start(makeRequest(path, params), "DELETE", {}, bounds, std::move(success), std::move(failure));
    case ZVRequestMethodPATCH:
        return bodyRequest("PATCH", m_jsonEncoderInstalled);
    default:
        return {};
    }
}

// The fields of `params` become parts first, as plain UTF-8 text, then the block adds its own. The
// block runs within this call and must not keep the form, which lives on this stack frame.
// Requests from here have no silence limit of their own.
ZVRequestOperation
ZVHTTPAPIManager::postFormDataWithPath(const QString &path, const QVariantMap &params,
                                       const std::function<void(ZVMultipartFormData &)> &constructingBody,
                                       ZVAPISuccessBlock success, ZVAPIFailureBlock failure) {
    if (refuseBadPath(path, failure))
        return {};
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    ZVMultipartFormData form(multipart);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        form.appendPartWithFormData(it.value().toString().toUtf8(), it.key());
    if (constructingBody)
        constructingBody(form);
    return net::BoundedReply::postMultipart(
        m_network, makeRequest(path, {}), multipart, limits(), this,
        [this, success = std::move(success), failure = std::move(failure)](QNetworkReply *reply,
                                                                           net::BoundedBody body) {
            handleResultData(reply, std::move(body), success, failure);
        });
}

namespace {
// Bodies up to this size decode on the main thread (well under a millisecond); larger ones on
// a worker, so a large reply never holds the screen up.
constexpr qsizetype kDecodeOnMainMaxBytes = 64 * 1024;

// Exactly one of the two is set: a result, or the error that explains why there is none.
struct Decoded {
    std::shared_ptr<ZVAPIResult> result;
    std::optional<ZVError> error;
};

// Runs on the main thread or on a worker, so it must not touch the manager's members. An empty
// body does not parse: a 2xx reply without content ends as TransportErrorCannotDecode.
Decoded decodeBody(const QByteArray &body, int status) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || doc.isNull())
        return {nullptr,
                transportError(
                    ZVHTTPAPIManager::TransportErrorCannotDecode,
                    QStringLiteral("The data couldn’t be read because it isn’t in the correct format."),
                    status)};
    return {std::make_shared<ZVAPIResult>(ZVHTTPAPIManager::droppingNulls(
                doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()))),
            std::nullopt};
}
} // namespace

net::ReplyLimits ZVHTTPAPIManager::limits(int silenceMs) const {
    // With the default 30000, a `silenceMs` of 5000 gives 5000, while 40000, 0 or a negative value
    // gives 30000. The deadline is not shortened.
    const int silence = silenceMs > 0 ? std::min(silenceMs, m_timeoutMs) : m_timeoutMs;
    return {kMaxReplyBytes, silence, m_deadlineMs};
}

ZVRequestOperation ZVHTTPAPIManager::start(const QNetworkRequest &request, const QByteArray &verb,
                                           const QByteArray &body, const net::ReplyLimits &limits,
                                           ZVAPISuccessBlock success, ZVAPIFailureBlock failure) {
    return net::BoundedReply::send(m_network, request, verb, body, limits, this,
                                   [this, success = std::move(success), failure = std::move(failure)](
                                       QNetworkReply *reply, net::BoundedBody bounded) {
                                       handleResultData(reply, std::move(bounded), success, failure);
                                   });
}

void ZVHTTPAPIManager::handleResultData(QNetworkReply *reply, net::BoundedBody body,
                                        const ZVAPISuccessBlock &success, const ZVAPIFailureBlock &failure) {
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    std::optional<ZVError> netError;
    // The order matters. A cut comes first because its reply may already carry a 200 and would
    // pass for complete. The status comes before reply->error() because Qt reports a 404 as an
    // error too, which transportCode() would turn into TransportErrorConnectionLost instead of
    // TransportErrorBadStatus. A body sent with a bad status is not decoded, so a message in it
    // does not reach the user.
    if (body.cut == net::ReplyCut::TooLarge)
        netError = transportError(TransportErrorTooLarge, net::describe(body.cut, kMaxReplyBytes), status);
    else if (body.cut == net::ReplyCut::TimedOut)
        netError = transportError(TransportErrorTimedOut, net::describe(body.cut, kMaxReplyBytes));
    else if (status != 0 && (status < 200 || status > 299))
        netError =
            transportError(TransportErrorBadStatus, QStringLiteral("Request failed: %1").arg(status), status);
    else if (reply->error() != QNetworkReply::NoError)
        netError = transportError(transportCode(reply->error()), reply->errorString());
    if (netError)
        return finish(nullptr, netError, success, failure);
    if (body.size <= kDecodeOnMainMaxBytes) {
        const Decoded decoded = decodeBody(std::move(body).joined(), status);
        return finish(decoded.result, decoded.error, success, failure);
    }
    // The worker gets the body, the status and copies of the blocks, not the reply, which belongs
    // to the main thread. The bare `this` relies on the manager never being released.
    QThreadPool::globalInstance()->start([this, body = std::move(body), status, success, failure]() mutable {
        Decoded decoded = decodeBody(std::move(body).joined(), status);
        // Queued to the manager's thread, so finish() and the caller's block run on the main
        // thread as they do for small replies.
        QMetaObject::invokeMethod(
            this,
            [decoded = std::move(decoded), success, failure] {
                finish(decoded.result, decoded.error, success, failure);
            },
            Qt::QueuedConnection);
    });
}

void ZVHTTPAPIManager::finish(const std::shared_ptr<ZVAPIResult> &decoded,
                              const std::optional<ZVError> &netError, const ZVAPISuccessBlock &success,
                              const ZVAPIFailureBlock &failure) {
    const std::shared_ptr<ZVAPIResult> result = decoded ? decoded : std::make_shared<ZVAPIResult>();
    const ZVError error = netError ? *netError : result->error();
    // Whatever the service answered, to whichever request (a list, a room, the stream's address),
    // it is back: the next failure to reach it is a new outage, told again.
    if (error.code == 0 || service_answer::of(error) != ServiceAnswer::OutOfReach)
        ZVOutageNotice::shared().over();
    // Runs before the caller's block, and for successes too, where code 0 makes it return at once.
    // A logout hook has thus already been called when `failure` runs.
    ZVErrorHandler::handleAPIError(error);
    // The code alone decides: a decoded reply whose envelope carries a non-zero code goes to
    // `failure`. An absent block is skipped.
    if (error.code != 0) {
        if (failure)
            failure(error);
    } else if (success) {
        success(result);
    }
}
