#pragma once

#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QTest>

#include <gtest/gtest.h>

// Nobody logged in, the client aimed at an in-process stand-in service whose stand-in apps play
// WeChat, QQ and Weibo, and the phone window; delays run on the manual clock.
class StandInFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(server.baseUrl())));
    }
    void TearDown() override { ShareService::shared().setSocialBackend(nullptr); }

    // The sample user with the phone, or the sample WeChat user (no phone bound).
    void logInWithPhone() {
        bool done = false;
        UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                       SandboxSessions::kSamplePassword,
                                                       [&](const std::optional<ZVError> &) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }
    void logInWithWechat() {
        bool done = false;
        UserViewModel::sharedInstance().thirdLoginWithParams(
            {{"platform", "wx"}, {"openid", SandboxSessions::kSampleWechatOpenId}, {"access_token", "t"}},
            [&](const std::optional<ZVError> &) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        ASSERT_TRUE(UserViewModel::sharedInstance().isLogin());
    }

    ManualClock clock;
    SandboxServer server;
    ui::Window window;
};
