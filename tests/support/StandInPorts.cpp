/*
 * Picks random port sets for the sandbox server until it starts on one, and posts JSON to its
 * control endpoints, running the event loop while it waits for the answer.
 */
#include "StandInPorts.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

namespace zorvtest {

bool startOnQuietPorts(SandboxServer &service) {
    // Linux hands outgoing connections ports from this range (32768 unless set otherwise).
    int firstOutgoing = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    // Tab-separated, low end first. Text that is no number reads as 0 and becomes 2048, so the
    // range below keeps some width; an unreadable file leaves 32768.
    if (range.open(QIODevice::ReadOnly))
        firstOutgoing = std::max(
            2048, QString::fromLatin1(range.readAll()).section(QLatin1Char('\t'), 0, 0).trimmed().toInt());
    // With 32768 the picks run from 20768 to 32767, because bounded() leaves out its upper end.
    const int lowest = std::max(1024, firstOutgoing - 12000);
    for (int attempt = 0; attempt < 20; ++attempt) {
        QMap<QString, quint16> ports;
        for (const char *name : {"http", "heartbeat", "chat", "push"})
            ports.insert(QLatin1String(name),
                         quint16(QRandomGenerator::global()->bounded(lowest, firstOutgoing)));
        if (service.start(ports))
            return true;
        service.stop(); // one of them was taken: let go of the others and pick again
    }
    return false;
}

int standInControl(const SandboxServer &service, const QString &path, const QJsonObject &params) {
    static QNetworkAccessManager *network = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(service.baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(network->post(request, QJsonDocument(params).toJson()));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
        return -1;
    // An answer that is no JSON object, or has no number under "error", gives -1 too.
    return QJsonDocument::fromJson(reply->readAll()).object().value("error").toInt(-1);
}

} // namespace zorvtest
