#pragma once

#include "TestHttpServer.h"

#include "app/LaunchOptions.h"
#include "app/browser/ZVBrowserModule.h"
#include "app/browser/ZVWebView.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/WebPageLog.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace browsertest {

// Headless Chromium: no GPU, and no sandbox (the tests may run as root). Set before the
// application object exists.
inline const bool kWebEngineReady = [] {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    ZVBrowserModule::prepareWebEngine();
    return true;
}();

// A stand-in service the app is aimed at, as the command line does it.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        const QString services =
            QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(LaunchOptions::current().parse({"zorv", "--services", services}));
        UserViewModel::sharedInstance().resetForTesting();
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    void TearDown() override { LaunchOptions::current().parse({"zorv"}); }

    // Logs the sample user in with a token the stand-in knows.
    void logIn() {
        SandboxSessions &sessions = SandboxSessions::of(server);
        SandboxSessions::User *user = sessions.userByMobile(SandboxSessions::kSampleMobile);
        ASSERT_NE(user, nullptr);
        const QString token = sessions.issueToken(user->id);
        UserViewModel::sharedInstance().setCurUserAll(ZVJSONMapper::modelWithJSON<UserAllItem>(
            QJsonObject{{"user", QJsonObject{{"id", user->id}}}, {"token", QJsonObject{{"id", token}}}}));
    }

    WebPageLog &log() { return WebPageLog::of(server); }
    SandboxServer server;
};

} // namespace browsertest
