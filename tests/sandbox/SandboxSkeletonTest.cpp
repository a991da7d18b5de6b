#include "Fetch.h"

#include "sandbox/SandboxServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
QJsonObject getJson(const QString &url, int *status = nullptr) {
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    // The wait runs the event loop for up to five seconds, which the reply and the server in this
    // same process both need to make progress.
    QSignalSpy done(reply, &QNetworkReply::finished);
    EXPECT_TRUE(done.wait(5000));
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject obj = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return obj;
}
} // namespace

TEST(Sandbox, ServesTheHotListEnvelopeAndAnswersUnknownPathsWithAnError) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    ASSERT_GT(server.httpPort(), 0);
    EXPECT_EQ(server.portsJson().value("http").toInt(), server.httpPort());

    const QJsonObject hot =
        sandboxtest::post(server.baseUrl() + "/api/hotwar", {{"offset", 0}},
                          {{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}})
            .json();
    // The default makes a missing error field fail: it reads as -1 here, and as 0 in the
    // unknown-path check, which wants anything but 0.
    EXPECT_EQ(hot.value("error").toInt(-1), 0);
    const QJsonArray list = hot.value("data").toObject().value("data").toArray();
    EXPECT_GE(list.size(), 12);
    EXPECT_EQ(list.first().toObject().value("jump_type").toString(), "20");

    const QJsonObject missing = getJson(server.baseUrl() + "/no/such/path");
    EXPECT_NE(missing.value("error").toInt(0), 0);
    EXPECT_TRUE(missing.contains("msg"));
}
