/*
 * Runs the app delegate's launch and memory-warning handlers and checks what they leave behind.
 * The launch tests create a manual clock, then a delegate, then a log that replaces some of the
 * delegate's service hooks, and only then launch, so that scheduled calls are captured with their
 * times. Advancing the clock makes delayed calls run without real waiting. Other effects are read
 * from process-wide singletons, which outlive a test, or from the cache folder on disk, where part
 * of the work finishes on a worker and has to be waited for.
 */
#include "FileModes.h"

#include "app/AppDelegate.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVErrorHandler.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"
#include "platform/im/RCIMClient.h"
#include "platform/push/PushClient.h"
#include "platform/share/ShareService.h"
#include "platform/ui/system/Application.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Watches the launch's outside calls, each with the manual clock's reading.
struct LaunchLog {
    QStringList calls;
    // Build this before launching, since calls made through the old hooks would not be recorded.
    // The hooks capture `this`, so the log must stay at one address while the delegate can still
    // call them.
    explicit LaunchLog(AppDelegate &delegate, bool loggedIn) {
        auto &s = delegate.services();
        // Times are relative to the log's creation, not to the clock's own zero. The lambda copies
        // the value because this local is gone by the time a hook runs.
        const double start = Clock::monotonicSeconds();
        auto at = [start] { return QString::number(Clock::monotonicSeconds() - start, 'f', 1); };
        s.checkVersion = [this, at] { calls << "checkVersion@" + at(); };
        s.isLogin = [loggedIn] { return loggedIn; };
        s.getCurUserInfo = [this, at] { calls << "getCurUserInfo@" + at(); };
        // Records whether the crash reporter was already running in place of a time, because the
        // order of the two is what matters here. Both booleans print as 0 or 1.
        s.handlePushWith = [this](const QVariantMap &payload, bool inApp) {
            calls << QStringLiteral("push %1 inApp=%2 crashReporter=%3")
                         .arg(payload.value("jump_id").toString())
                         .arg(inApp)
                         .arg(CrashReporter::isStarted());
        };
    }
};

} // namespace

TEST(Launch, LoggedOutSchedulesOnlyTheVersionCheck) {
    ManualClock clock;
    AppDelegate delegate;
    LaunchLog log(delegate, false);
    ui::Application::shared().setApplicationIconBadgeNumber(7);
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}));
    // The reporter's state is static and would carry over into a later test, where the push entry
    // expects `crashReporter=0`.
    CrashReporter::stop();
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    // The window's root is the tab bar shell with its four tabs.
    ASSERT_NE(delegate.appRootViewController(), nullptr);
    EXPECT_EQ(delegate.window()->rootViewController(), delegate.appRootViewController());
    EXPECT_EQ(delegate.appRootViewController()->viewControllers().size(), 4);
    // Stops just short of the 0.8 second delay, so a version check that ran early would show up
    // here.
    clock.advance(0.79);
    EXPECT_TRUE(log.calls.isEmpty());
    // The clock ends at 5.79, yet the entry reads 0.8: a delayed call sees its due time, not the
    // end of the advance. This also passes 1.5, when a logged-in launch would fetch the user.
    clock.advance(5);
    EXPECT_EQ(log.calls, QStringList{"checkVersion@0.8"});
}

TEST(Launch, RegistersTheServicesThenRefreshesALoggedInUserFromTheSameStart) {
    ManualClock clock;
    AppDelegate delegate;
    LaunchLog log(delegate, true);
    const QVariantMap launchOptions{{AppDelegate::kLaunchOptionsRemoteNotificationKey,
                                     QVariantMap{{"jump_type", "20"}, {"jump_id", "77"}}}};
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(launchOptions));
    EXPECT_TRUE(CrashReporter::isStarted());
    CrashReporter::stop();
    // The push that launched the app went to the push handler, as not in the app, before
    // the crash reporter started.
    EXPECT_EQ(log.calls, QStringList{"push 77 inApp=0 crashReporter=0"});

    const AnalyticsService &analytics = AnalyticsService::shared();
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.config().appKey, QStringLiteral("b3cce4b7ae832a9b3b42b626"));
    EXPECT_EQ(analytics.config().channel, QStringLiteral("App Store"));
    EXPECT_FALSE(analytics.config().appVersion.isEmpty());
    const auto wechat = ShareService::shared().registration(ShareService::Platform::WeChat);
    ASSERT_TRUE(wechat.has_value());
    EXPECT_EQ(wechat->appId, QStringLiteral("wx6e2a9d04c3b85f17"));
    EXPECT_EQ(ShareService::shared().appKey(), QStringLiteral("b3cce4b7ae832a9b3b42b626"));
    EXPECT_TRUE(ShareService::shared().registration(ShareService::Platform::QQ).has_value());
    EXPECT_TRUE(ShareService::shared().registration(ShareService::Platform::Weibo).has_value());
    EXPECT_EQ(RCIMClient::sharedRCIMClient().appKey(), QStringLiteral("q4zx9nd2vkw6p"));
    EXPECT_TRUE(PushClient::shared().isStarted());
    EXPECT_EQ(PushClient::shared().config().channel, QStringLiteral("appstore"));
    EXPECT_TRUE(PushClient::shared().config().production);
    ASSERT_NE(delegate.urlCache(), nullptr);
    EXPECT_EQ(delegate.urlCache()->maximumCacheSize(), 80 * 1024 * 1024);
    EXPECT_TRUE(ZVErrorHandler::hooksInstalled());

    // The steps reach 0.8, 1.5 and 2.5. If the user refresh were counted from the version check
    // instead of from launch, it would be logged at 2.3, which the last step would still catch.
    clock.advance(0.8);
    clock.advance(0.7);
    clock.advance(1);
    EXPECT_EQ(log.calls,
              (QStringList{"push 77 inApp=0 crashReporter=0", "checkVersion@0.8", "getCurUserInfo@1.5"}));

    // Launching again changes nothing.
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}));
    // Longer than both delays, so a second launch that scheduled them again would add entries to
    // the three already there.
    clock.advance(2);
    EXPECT_EQ(log.calls.size(), 3);
}

TEST(Launch, AMemoryWarningEmptiesTheMemoryLayersInOrder) {
    AppDelegate delegate;
    QStringList order;
    // The hooks are assigned in a different order from the one expected below, so the sequence can
    // only come from the handler.
    delegate.services().clearResponseCacheMemory = [&] { order << "response"; };
    delegate.services().clearUrlCacheMemory = [&] { order << "url"; };
    delegate.services().clearImageMemoryCache = [&] { order << "image"; };
    delegate.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(order, (QStringList{"url", "image", "response"}));
}

TEST(Launch, TheUrlCacheIsTheOwnersAloneAlsoWhereAnEarlierBuildLeftItOpen) {
    using zorvtest::fileMode;
    ManualClock clock;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/URLCache");
    // As an earlier build left it: folders and a file open to others.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/data8/3")));
    // Opening for writing creates the file, or reuses one left by a previous run, just as `mkpath`
    // accepts existing folders. The modes are therefore set explicitly below, which also keeps the
    // process umask from deciding them.
    QFile old(folder + QStringLiteral("/data8/3/old.d"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    for (const QString &path :
         {folder, folder + QStringLiteral("/data8"), folder + QStringLiteral("/data8/3")})
        ASSERT_TRUE(zorvtest::setFileMode(path, 0755));
    ASSERT_TRUE(zorvtest::setFileMode(old.fileName(), 0644));

    AppDelegate delegate;
    LaunchLog log(delegate, false);
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}));
    CrashReporter::stop();
    // Read without waiting, so the top folder has to be closed by the time launch returns.
    EXPECT_EQ(fileMode(folder), 0700) << "closed before anything is made inside it";
    // The folders Qt makes (prepared, data8 and its sixteen) and what was there, on a worker.
    const auto open = [&folder] {
        // Collects the paths that still have the wrong mode, hidden ones included: folders need
        // 0700 and files 0600. An empty result means that nothing is left open.
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (fileMode(path) != (it.fileInfo().isDir() ? 0700 : 0600))
                found << path;
        }
        return found;
    };
    // Polls in real time for up to ten seconds while events keep running. An empty folder would
    // also give an empty list, so the checks below name two entries that must exist.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open().isEmpty(); }, 10000)) << open().join(' ').toStdString();
    EXPECT_EQ(fileMode(folder + QStringLiteral("/prepared")), 0700);
    EXPECT_EQ(fileMode(old.fileName()), 0600);
}
