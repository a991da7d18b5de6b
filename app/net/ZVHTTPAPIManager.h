#pragma once

#include "app/net/ZVAPICredentials.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVError.h"
#include "platform/net/BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkRequest;

// The method code of a server call.
enum ZVRequestMethod : qint64 {
    ZVRequestMethodGET = 0,
    ZVRequestMethodPOST = 1, // JSON body; no body without parameters
    ZVRequestMethodPUT = 2,
    ZVRequestMethodDELETE = 3,
    ZVRequestMethodPATCH = 4,
};

// The started request; it goes away on its own once its outcome has been handled.
using ZVRequestOperation = QPointer<QNetworkReply>;
using ZVAPISuccessBlock = std::function<void(const std::shared_ptr<ZVAPIResult> &result)>;
using ZVAPIFailureBlock = std::function<void(const ZVError &error)>;

// The multipart body builder handed to postFormDataWithPath's body block.
class ZVMultipartFormData {
public:
    explicit ZVMultipartFormData(QHttpMultiPart *multipart) : m_multipart(multipart) {}
    void appendPartWithFileData(const QByteArray &data, const QString &name, const QString &fileName,
                                const QString &mimeType);
    void appendPartWithFormData(const QByteArray &data, const QString &name);

private:
    QHttpMultiPart *m_multipart;
};

// The one HTTP client of the service's API: base address, common headers, parameter
// encoding, JSON replies with nulls dropped, the envelope, the central error reaction, and
// exactly one of the caller's two blocks, once, on the main thread.
class ZVHTTPAPIManager : public QObject {
public:
    // Domain of transport failures (no connection, time-out, bad status, undecodable body).
    static const QString kTransportErrorDomain;
    enum TransportErrorCode : qint64 {
        TransportErrorTimedOut = -1001,
        TransportErrorBadURL = -1002,
        TransportErrorCannotConnect = -1004,
        TransportErrorConnectionLost = -1005,
        TransportErrorBadStatus = -1011,
        TransportErrorCannotDecode = -1016,
        TransportErrorTooLarge = -1103,
    };
    // What a failed call tells the user: the service's own message, or for a transport failure
    // "网络异常，请稍后重试" rather than the network library's words.
    static QString messageForUser(const ZVError &error);
    // The service was out of reach (refused, reset, timed out, an answer not fit to read), as
    // opposed to an answer of its own: worth asking again.
    static bool isTransportFailure(const ZVError &error) { return error.domain == kTransportErrorDomain; }
    // No reply of the service's comes near this; a larger one fails with TransportErrorTooLarge
    // as soon as it is known to be larger, and never takes more memory than this.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

    // Created on first use, on the main thread; never released.
    static ZVHTTPAPIManager &manager();

    // Nothing is sent (and no block ever runs) for a method code outside ZVRequestMethod.
    // `silenceMs`, when given and shorter than timeoutMs(), is this request's own limit on
    // silence: no byte for that long (the connection never completing, or a service that takes
    // the request and says nothing) ends it as TransportErrorTimedOut.
    ZVRequestOperation sendRequestWithPath(const QString &path, qint64 method, const QVariantMap &params,
                                           ZVAPISuccessBlock success, ZVAPIFailureBlock failure,
                                           int silenceMs = 0);
    ZVRequestOperation
    postFormDataWithPath(const QString &path, const QVariantMap &params,
                         const std::function<void(ZVMultipartFormData &)> &constructingBody,
                         ZVAPISuccessBlock success, ZVAPIFailureBlock failure);

    QUrl baseURL() const { return m_baseURL; }
    // The base address is fixed when the manager is made; tests aim it at their own server.
    void setBaseURLForTesting(const QUrl &url) { m_baseURL = url; }
    QNetworkAccessManager &networkAccessManager() { return m_network; }
    // Longest silence of a reply before it fails with TransportErrorTimedOut.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // Longest a whole request may take, however steadily its reply trickles in; then it fails
    // with TransportErrorTimedOut too.
    int deadlineMs() const { return m_deadlineMs; }
    void setDeadlineMs(int deadlineMs) { m_deadlineMs = deadlineMs; }

    // `prefix` + "/" + the id as one percent-encoded path segment: an id from outside (a
    // launch address, a push) can never add segments or start a query. An id of only dots
    // ("." or "..") would climb out of the prefix and gives a null path, which the sending
    // calls refuse through the failure block.
    static QString pathWithSegment(const QString &prefix, const QString &segment);

    // The reply reader's rule: every key whose value is JSON null is dropped from every
    // object, at any depth; a null element of a list stays.
    static QJsonValue droppingNulls(const QJsonValue &value);

    // Where the login's token and user id come from, asked for each request (the current-user
    // service installs itself at start-up). Without a provider no request carries them.
    static void setCredentialsProvider(ZVAPICredentialsProvider provider);

    // The identifying headers of this moment, in the order they are set; a header whose value
    // is missing right now is left out. The in-app browser sends the same ones.
    static QList<QPair<QByteArray, QByteArray>> commonHttpHeaders();

private:
    ZVHTTPAPIManager();

    QNetworkRequest makeRequest(const QString &path, const QVariantMap &queryParams) const;
    void setCommonHttpHeader(QNetworkRequest &request) const;
    bool refuseBadPath(const QString &path, const ZVAPIFailureBlock &failure);
    net::ReplyLimits limits(int silenceMs = 0) const;
    // Every request goes out here, its reply bounded by the limits.
    ZVRequestOperation start(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                             const net::ReplyLimits &limits, ZVAPISuccessBlock success,
                             ZVAPIFailureBlock failure);
    void handleResultData(QNetworkReply *reply, net::BoundedBody body, const ZVAPISuccessBlock &success,
                          const ZVAPIFailureBlock &failure);
    static void finish(const std::shared_ptr<ZVAPIResult> &decoded, const std::optional<ZVError> &netError,
                       const ZVAPISuccessBlock &success, const ZVAPIFailureBlock &failure);

    QNetworkAccessManager m_network;
    QUrl m_baseURL;
    int m_timeoutMs = 30000;
    int m_deadlineMs = 30000;
    // The body encoder of PUT and PATCH: form before the first POST of the process, JSON after.
    bool m_jsonEncoderInstalled = false;
};
