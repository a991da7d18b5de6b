#pragma once

#include "TempHome.h"
#include "TestHttpServer.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace appsvctest {

// Counts the notifications of some names, keeping the last user info of each.
struct NotificationLog : QObject {
    explicit NotificationLog(const QStringList &names) {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                counts[n.name] += 1;
                lastInfo[n.name] = n.userInfo;
            });
    }
    QMap<QString, int> counts;
    QMap<QString, QVariantMap> lastInfo;
};

// A fresh stand-in service per test with the client aimed at it and nobody logged in.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.makeKeyAndVisible(); // toasts need a window to stay on
        ASSERT_TRUE(server.start());
        aimAt(server.baseUrl());
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        UserViewModel::sharedInstance().resetForTesting();
    }
    static void aimAt(const QString &baseUrl) {
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(baseUrl));
    }

    // Runs the call and waits until its completion has run.
    static std::optional<ZVError> await(const std::function<void(UserViewModel::Completion)> &call) {
        bool done = false;
        std::optional<ZVError> result;
        call([&](const std::optional<ZVError> &error) {
            result = error;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return result;
    }
    static std::optional<ZVError> logInSample() {
        return await([](auto done) {
            UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                           SandboxSessions::kSamplePassword, done);
        });
    }
    // What a new process would find: the stores reread from disk, nothing held in memory.
    static void restart() {
        DefaultsStore::standard().setFilePath(DefaultsStore::defaultFilePath());
        UserViewModel::sharedInstance().resetForTesting();
    }
    static QByteArray settingsFile() {
        DefaultsStore::standard().sync();
        QFile f(DefaultsStore::defaultFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static std::shared_ptr<UserItem> currentUser() {
        auto all = UserViewModel::sharedInstance().curUserAll();
        return all ? all->user() : nullptr;
    }

    ui::Window window;
    SandboxServer server;
};

inline QByteArray envelope(const QJsonObject &data, int code = 0) {
    return QJsonDocument(
               QJsonObject{{"error", code}, {"msg", code ? "失败" : ""}, {"show", false}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

} // namespace appsvctest
