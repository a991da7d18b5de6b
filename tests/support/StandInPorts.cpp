#include "StandInPorts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

namespace zorvtest {

int standInControl(const SandboxServer &service, const QString &path, const QJsonObject &params) {
    static QNetworkAccessManager *network = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(service.baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(network->post(request, QJsonDocument(params).toJson()));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
        return -1;
    return QJsonDocument::fromJson(reply->readAll()).object().value("error").toInt(-1);
}

} // namespace zorvtest
