#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>

namespace sandboxtest {

// One HTTP exchange over a real loopback socket, waited for in the event loop.
struct Fetched {
    bool answered = false; // false: no answer within the timeout
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    qint64 elapsed_ms = 0;
    QJsonObject json() const;
};

using Headers = QMap<QByteArray, QByteArray>;

Fetched fetch(const QString &url, const QByteArray &method = "GET", const QByteArray &body = QByteArray(),
              int timeout_ms = 5000, const Headers &headers = {});
// POST with a JSON body.
Fetched post(const QString &url, const QJsonObject &body, const Headers &headers = {});

// The headers a phone sends with every call, and those with the session of the user who logs in
// with `mobile` and the sample password.
Headers deviceHeaders();
Headers sessionOf(const QString &base, const QString &mobile);
// The "data" of a POST's envelope.
QJsonObject postData(const QString &url, const QJsonObject &body, const Headers &headers = deviceHeaders());
// Every page of a paged list, following the envelopes' "offset" from the body's until it is 0;
// `items` takes one envelope's entries out.
QJsonArray allPages(const QString &url, QJsonObject body, const Headers &headers,
                    const std::function<QJsonArray(const QJsonObject &envelope)> &items);

} // namespace sandboxtest
