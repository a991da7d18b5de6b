#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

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

} // namespace sandboxtest
