#pragma once

// A stand-in service with its chat relay on loopback, clients pointed at it, and recorders
// for what the clients' hooks and outcomes report from their own threads.

#include "platform/im/RCIMClient.h"
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxServer.h"
#include "tests/support/StandInPorts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace chattest {

inline const QString kAppKey = QStringLiteral("q4zx9nd2vkw6p");

// Everything a client reported, in order, with the thread each report came on.
class Recorder : public RCIMReceiveMessageDelegate, public RCIMConnectionStatusDelegate {
public:
    struct Entry {
        QString what; // "success:<id>", "error:<code>", "token", "status:<n>", "sent:<id>"...
        std::thread::id thread;
    };
    struct Line {
        RCMessage message;
        std::thread::id thread;
    };

    void add(const QString &what) {
        QMutexLocker lock(&m_mutex);
        m_entries.push_back({what, std::this_thread::get_id()});
    }
    std::vector<Entry> entries() const {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    QStringList whats() const {
        QStringList out;
        for (const auto &e : entries())
            out << e.what;
        return out;
    }
    std::vector<Line> lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int lineCount() const {
        QMutexLocker lock(&m_mutex);
        return int(m_lines.size());
    }
    // Lines from users (the relay stamped a sender), without the service's own notices.
    std::vector<Line> userLines() const {
        std::vector<Line> out;
        for (auto &line : lines())
            if (!line.message.senderUserId.isEmpty())
                out.push_back(line);
        return out;
    }
    int userLineCount() const { return int(userLines().size()); }
    bool waitForUserLines(int n, int timeoutMs = 5000) const {
        return QTest::qWaitFor([&] { return userLineCount() >= n; }, timeoutMs);
    }
    bool waitFor(int entries, int timeoutMs = 5000) const {
        return QTest::qWaitFor([&] { return int(this->entries().size()) >= entries; }, timeoutMs);
    }
    bool waitForLines(int n, int timeoutMs = 5000) const {
        return QTest::qWaitFor([&] { return lineCount() >= n; }, timeoutMs);
    }

    void onReceived(const RCMessage &message, int, QObject *) override {
        QMutexLocker lock(&m_mutex);
        m_lines.push_back({message, std::this_thread::get_id()});
    }
    void onConnectionStatusChanged(RCConnectionStatus status) override {
        add(QStringLiteral("status:%1").arg(status));
    }

    // Outcome blocks that write into this recorder.
    RCIMClient::ConnectSuccess connected() {
        return [this](const QString &id) { add(QStringLiteral("success:") + id); };
    }
    RCIMClient::ErrorBlock failed() {
        return [this](RCErrorCode code) { add(QStringLiteral("error:%1").arg(code)); };
    }
    RCIMClient::TokenIncorrect tokenIncorrect() {
        return [this] { add(QStringLiteral("token")); };
    }
    RCIMClient::Done done(const QString &what = QStringLiteral("done")) {
        return [this, what] { add(what); };
    }
    RCIMClient::SendSuccess sent() {
        return [this](qint64 id) { add(QStringLiteral("sent:%1").arg(id)); };
    }
    RCIMClient::SendError sendFailed() {
        return [this](RCErrorCode code, qint64) { add(QStringLiteral("sendError:%1").arg(code)); };
    }

private:
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<Line> m_lines;
};

// Posts JSON to the stand-in service, with the device headers every client call carries and
// any others given, and returns the reply's envelope.
inline QJsonObject postJson(const QString &url, const QJsonObject &body,
                            const QList<std::pair<QByteArray, QByteArray>> &headers = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    for (const auto &[name, value] : QList<std::pair<QByteArray, QByteArray>>{
             {"dev_id", "test-device"}, {"X-ZORV-DEV", "test-device"}, {"X-ZORV-V", "1.0.0"}})
        request.setRawHeader(name, value);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QSignalSpy done(reply, &QNetworkReply::finished);
    EXPECT_TRUE(done.wait(5000));
    const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return envelope;
}

// One started stand-in service and helpers to make connected clients.
class ChatService {
public:
    ChatService() {
        EXPECT_TRUE(zorvtest::startOnQuietPorts(server));
        relay = ChatRelay::of(server);
    }
    QUrl relayUrl() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port("chat"))); }

    std::unique_ptr<RCIMClient> makeClient() {
        auto client = std::make_unique<RCIMClient>();
        client->initWithAppKey(kAppKey);
        client->setServerUrl(relayUrl());
        return client;
    }

    // Connects with a fresh token for userId; true when the connect succeeded.
    bool connect(RCIMClient &client, const QString &userId, Recorder &rec) {
        const int before = int(rec.entries().size());
        client.connectWithToken(relay->issueToken(userId), rec.connected(), rec.failed(),
                                rec.tokenIncorrect());
        return QTest::qWaitFor(
            [&] { return rec.whats().mid(before).contains(QStringLiteral("success:") + userId); }, 5000);
    }

    bool join(RCIMClient &client, const QString &room, Recorder &rec) {
        const int before = int(rec.entries().size());
        client.joinChatRoom(room, -1, rec.done(QStringLiteral("joined")), rec.failed());
        return QTest::qWaitFor([&] { return rec.whats().mid(before).contains(QStringLiteral("joined")); },
                               5000);
    }

    SandboxServer server;
    ChatRelay *relay = nullptr;
};

} // namespace chattest
