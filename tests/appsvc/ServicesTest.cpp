/*
 * Checks the service layer through its public calls: the shipped configuration and its error text,
 * the share service when no app can take a request, and the log left by a crash. The cases share
 * only the test home directory, where the partial configuration and the crash log are written. The
 * share answers arrive through the Qt event loop, so that case has to keep it running. The crash
 * happens in a forked child, which lets the test process live on and read the log.
 */
#include "app/AppDelegateConfig.h"
#include "platform/crash/CrashReporter.h"
#include "platform/share/ShareService.h"

#include "TempHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ServicesConfig, ShipsTheServiceKeys) {
    QString error;
    const AppDelegateConfig c = AppDelegateConfig::load(AppDelegateConfig::defaultPath(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(c.analyticsAppKey, QStringLiteral("b3cce4b7ae832a9b3b42b626"));
    EXPECT_EQ(c.analyticsChannel, QStringLiteral("App Store"));
    EXPECT_EQ(c.shareAppKey, QStringLiteral("b3cce4b7ae832a9b3b42b626"));
    EXPECT_EQ(c.wechat.appId, QStringLiteral("wx6e2a9d04c3b85f17"));
    EXPECT_EQ(c.wechat.secret, QStringLiteral("c8d5d304c44ecba9452e45343346c6b0"));
    EXPECT_EQ(c.weibo.appId, QStringLiteral("4706358824"));
    EXPECT_EQ(c.weibo.secret, QStringLiteral("7bb0540a4b013ac0f7cbd77391751351"));
    EXPECT_EQ(c.qq.appId, QStringLiteral("2287604419"));
    EXPECT_EQ(c.qq.secret, QStringLiteral("Rk7bDo7CqP9iJx3P"));
    EXPECT_EQ(c.imAppKey, QStringLiteral("q4zx9nd2vkw6p"));
    EXPECT_EQ(c.pushAppKey, QStringLiteral("e2231befbddca7450eac14ef"));
    EXPECT_EQ(c.pushChannel, QStringLiteral("appstore"));
    EXPECT_TRUE(c.pushProduction);
    // The web home address for WeChat and QQ is plain HTTP.
    EXPECT_TRUE(c.wechat.redirectUrl.startsWith(QStringLiteral("http://")));
    // Equality carries the plain HTTP check over to QQ; the Weibo address only has to be present.
    EXPECT_EQ(c.qq.redirectUrl, c.wechat.redirectUrl);
    EXPECT_FALSE(c.weibo.redirectUrl.isEmpty());
}

TEST(ServicesConfig, AMissingOrDamagedFileSaysWhatIsMissingButNotTheValues) {
    QString error;
    AppDelegateConfig::load(zorvtest::homePath() + QStringLiteral("/none.json"), &error);
    EXPECT_FALSE(error.isEmpty());

    const QString path = zorvtest::homePath() + QStringLiteral("/partial.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON that leaves out the WeChat redirect address and the whole analytics block, so the
    // error has to name absent keys by their dotted path while the values that are present still
    // load.
    f.write(R"({"share":{"app_key":"k","wechat":{"app_id":"wxid","secret":"s3cr3t"}}})");
    f.close();
    const AppDelegateConfig c = AppDelegateConfig::load(path, &error);
    EXPECT_EQ(c.wechat.secret, QStringLiteral("s3cr3t"));
    EXPECT_TRUE(error.contains(QStringLiteral("share.wechat.redirect_url")));
    EXPECT_TRUE(error.contains(QStringLiteral("analytics.app_key")));
    EXPECT_FALSE(error.contains(QStringLiteral("s3cr3t")));
}

TEST(ShareServiceLayer, NoAppIsInstalledAndEveryRequestIsNotAvailable) {
    ShareService &share = ShareService::shared();
    for (auto p : {ShareService::Platform::WeChat, ShareService::Platform::QQ, ShareService::Platform::Weibo})
        EXPECT_FALSE(share.isInstalled(p));
    EXPECT_FALSE(share.handleOpenURL(QUrl(QStringLiteral("wx6e2a9d04c3b85f17://oauth"))));

    int answers = 0;
    share.shareToPlatform(ShareService::kWechatSession, {}, [&](std::optional<ShareService::Error> error) {
        // ASSERT leaves only the lambda: without an error the count stays short and the wait at
        // the end fails too.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, ShareService::kErrorNotAvailable);
        ++answers;
    });
    share.getUserInfoWithPlatform(ShareService::kSina, nullptr, [&](const SocialLoginResponse &response) {
        EXPECT_EQ(response.responseCode, ShareService::kResponseNotAvailable);
        EXPECT_FALSE(share.account(ShareService::kSina).has_value());
        ++answers;
    });
    EXPECT_EQ(answers, 0); // never inside the call
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 2; }, 2000));
}

TEST(CrashReporterLayer, AFatalSignalLeavesACrashLog) {
    const QString log = zorvtest::homePath() + QStringLiteral("/data/crash.log");
    // Started before the fork, because the child inherits the signal handlers in place at that
    // moment.
    ASSERT_TRUE(CrashReporter::start(log));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If raise() came back, _exit(0) would end the child normally, WIFSIGNALED would be false, and
    // the child would not go on to run the rest of the tests.
    if (child == 0) {
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    CrashReporter::stop();
    // The signal still ends the process as it would have.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The space after the number makes the match exact: with SIGSEGV as 11, "signal 110" would not
    // pass.
    EXPECT_TRUE(text.startsWith("crash: signal " + QByteArray::number(SIGSEGV) + " ")) << text.constData();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // Masks the group and other bits: mode 0600 gives 0, while 0644 would give 044 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
}
