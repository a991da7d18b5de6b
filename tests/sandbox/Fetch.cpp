#include "Fetch.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

namespace sandboxtest {

QJsonObject Fetched::json() const {
    return QJsonDocument::fromJson(body).object();
}

Fetched fetch(const QString &url, const QByteArray &method, const QByteArray &body, int timeout_ms,
              const Headers &headers) {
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
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(timeout_ms + 5000);
    Fetched f;
    f.elapsed_ms = clock.elapsed();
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

} // namespace sandboxtest
