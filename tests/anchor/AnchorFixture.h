#pragma once

#include "app/ZVTabBarController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QNetworkReply>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace anchortest {

// The app's window with the tab bar shell, a manual clock for delays and animations, and a
// fresh stand-in service; nobody logged in.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        tabs = new ZVTabBarController;
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        clock.advance(1);
    }
    void logIn(const QString &mobile = SandboxSessions::kSampleMobile) {
        bool done = false;
        UserViewModel::sharedInstance().loginWithPhone(mobile, SandboxSessions::kSamplePassword,
                                                       [&](const std::optional<ZVError> &) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        ASSERT_TRUE(UserViewModel::sharedInstance().isLogin());
        clock.advance(1);
    }
    // Runs the event loop until the stand-in has answered `count` requests of the path, and a
    // little longer so that the client has handled the answer.
    void waitAnswered(const QString &path, int count = 1) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                int answered = 0;
                for (const auto &e : server.requestLog().entries(path))
                    answered += e.status != 0;
                return answered >= count;
            },
            10000))
            << path.toStdString();
        // The client handles an answer when its reply finishes; a busy machine may take a moment.
        (void)QTest::qWaitFor(
            [&] {
                const auto replies =
                    ZVHTTPAPIManager::manager().networkAccessManager().findChildren<QNetworkReply *>();
                return std::none_of(replies.begin(), replies.end(), [&](QNetworkReply *r) {
                    return r->url().path() == path && !r->isFinished();
                });
            },
            5000);
        QTest::qWait(30);
        clock.advance(0.5);
    }
    int sent(const QString &path) { return server.requestLog().count(path); }

    ManualClock clock;
    SandboxServer server;
    ui::Window window;
    ZVTabBarController *tabs = nullptr;
};

} // namespace anchortest
