#pragma once

#include "TestHttpServer.h"

#include "app/net/ZVErrorHandler.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "sandbox/SandboxServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace nettest {

// What the two blocks of one request saw.
struct Outcome {
    int successes = 0;
    int failures = 0;
    bool offMainThread = false;
    std::shared_ptr<ZVAPIResult> result;
    ZVError error;
    int calls() const { return successes + failures; }
};

// Reactions the error handler asked for, in order ("toast:<text>", "logout", "version").
inline QStringList &reactions() {
    static QStringList list;
    return list;
}

inline void installRecordingHooks() {
    reactions().clear();
    ZVErrorHandler::setShowErrorHook(
        [](const QString &text) { reactions() << QStringLiteral("toast:") + text; });
    ZVErrorHandler::setLogoutHook([] { reactions() << QStringLiteral("logout"); });
    ZVErrorHandler::setCheckVersionHook([] { reactions() << QStringLiteral("version"); });
}

inline std::shared_ptr<Outcome> blocksFor(ZVAPISuccessBlock *success, ZVAPIFailureBlock *failure) {
    auto outcome = std::make_shared<Outcome>();
    QThread *main = QCoreApplication::instance()->thread();
    *success = [outcome, main](const std::shared_ptr<ZVAPIResult> &r) {
        ++outcome->successes;
        outcome->offMainThread |= QThread::currentThread() != main;
        outcome->result = r;
    };
    *failure = [outcome, main](const ZVError &e) {
        ++outcome->failures;
        outcome->offMainThread |= QThread::currentThread() != main;
        outcome->error = e;
    };
    return outcome;
}

// Waits for the first block, then lets the event loop run a little more so that a second
// call would be seen.
inline void settle(const Outcome &o, int timeoutMs = 10000) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return o.calls() > 0; }, timeoutMs));
    QTest::qWait(20);
}

inline std::shared_ptr<Outcome> send(const QString &path, qint64 method, const QVariantMap &params = {}) {
    ZVAPISuccessBlock success;
    ZVAPIFailureBlock failure;
    auto outcome = blocksFor(&success, &failure);
    ZVHTTPAPIManager::manager().sendRequestWithPath(path, method, params, success, failure);
    settle(*outcome);
    return outcome;
}

inline QJsonObject echoed(const Outcome &o) {
    return o.result ? o.result->dictionary().value("data").toObject() : QJsonObject();
}

// A fresh stand-in service per test, with the client aimed at it and the hooks recording.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
        ZVHTTPAPIManager::manager().setTimeoutMs(30000);
        UserViewModel::sharedInstance().resetForTesting();
        installRecordingHooks();
    }
    SandboxServer server;
};

} // namespace nettest
