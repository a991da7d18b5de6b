/*
 * Runs HTTP requests for the tests and blocks each caller in a local event loop until the reply
 * finishes, so a server living in the same thread can still answer. The other request helpers end
 * in fetch(): post() adds a JSON body, postData() unwraps the answer, and sessionOf() logs in to
 * build the headers that later calls pass along.
 */
#include "Fetch.h"

#include "sandbox/SandboxSessions.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

namespace sandboxtest {

// A body that is not a JSON object gives an empty object, so chained value() calls yield defaults
// instead of failing.
QJsonObject Fetched::json() const {
    return QJsonDocument::fromJson(body).object();
}

Fetched fetch(const QString &url, const QByteArray &method, const QByteArray &body, int timeout_ms,
              const Headers &headers) {
    // The manager lives for this call only, so no cookie or open connection carries over to the
    // next one.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    request.setTransferTimeout(timeout_ms);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    // The spy can be attached after sending because the reply finishes from the event loop, which
    // first runs in wait().
    QSignalSpy done(reply, &QNetworkReply::finished);
    // The extra 5 seconds let the transfer timeout end the request first: with 5000 ms, the wait
    // lasts at most 10000 ms.
    done.wait(timeout_ms + 5000);
    Fetched f;
    f.elapsed_ms = clock.elapsed();
    // Without a status line the attribute is invalid and converts to 0, which marks the exchange
    // as unanswered.
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.answered = f.status != 0;
    f.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    f.body = reply->readAll();
    reply->deleteLater();
    return f;
}

Fetched post(const QString &url, const QJsonObject &body, const Headers &headers) {
    return fetch(url, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), 5000, headers);
}

Headers deviceHeaders() {
    return {{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}};
}

// A failed login is not reported here: the token and acc_id headers just come out empty.
Headers sessionOf(const QString &base, const QString &mobile) {
    const QJsonObject data = postData(base + "/passport/user/login",
                                      {{"mobile", mobile}, {"password", SandboxSessions::kSamplePassword}});
    Headers h = deviceHeaders();
    h["token"] = h["X-ZORV-TOKEN"] = data["token"].toObject()["id"].toString().toUtf8();
    h["acc_id"] = data["user"].toObject()["id"].toString().toUtf8();
    return h;
}

QJsonObject postData(const QString &url, const QJsonObject &body, const Headers &headers) {
    return post(url, body, headers).json().value("data").toObject();
}

QJsonArray allPages(const QString &url, QJsonObject body, const Headers &headers,
                    const std::function<QJsonArray(const QJsonObject &envelope)> &items) {
    QJsonArray out;
    // The cap of 100 pages ends the loop even if the offsets never reach 0; a missing offset reads
    // as 0 and ends it too.
    for (int page = 0; page < 100; ++page) {
        const QJsonObject envelope = post(url, body, headers).json();
        for (const QJsonValue &item : items(envelope))
            out.append(item);
        const qint64 next = envelope.value("offset").toVariant().toLongLong();
        if (next <= 0)
            break;
        body["offset"] = next;
    }
    return out;
}

} // namespace sandboxtest
