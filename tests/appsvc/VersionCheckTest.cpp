/*
 * Drives the shared version checker with real HTTP requests to a local test server, while
 * recorders take the place of the alert and the URL opener. A 179990 reply makes the error handler
 * run its hook, which starts a check; an answer that asks for an upgrade ends at the presenter.
 * Checker, API manager and hook are shared by the whole process, so each test builds a Fixture
 * first and waits for the checker to go idle before it counts.
 */
#include "AppSvcTestSupport.h"

#include "app/net/ZVErrorHandler.h"
#include "app/version/VersionChecker.h"

using namespace appsvctest;

namespace {

// The checker against a scripted server: 179990 for the paths listed, the given check answer.
struct Fixture {
    zorvtest::TestHttpServer http;
    QJsonObject checkData;
    // Turns the check path to 179990 as well; the other paths answer that in either case.
    bool checkAnswers179990 = false;
    QList<std::shared_ptr<VersionCheckResultItem>> shown;
    QList<QUrl> opened;
    // Owned here, while the checker gets only the raw pointer. It outlives the presenter call, so
    // a later check finds an alert still up.
    std::unique_ptr<QObject> alert;

    Fixture() {
        EXPECT_TRUE(http.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(http.baseUrl()));
        // Reads the members at each request, so a test can fill them after construction but must
        // do so before it starts a check.
        http.setHandler(
            [this](const zorvtest::TestHttpServer::Request &rq) -> zorvtest::TestHttpServer::Response {
                if (rq.path == QLatin1String("/system/check/upgrade") && !checkAnswers179990)
                    return {200, envelope(checkData)};
                return {200, envelope({}, 179990)};
            });
        ZVErrorHandler::setCheckVersionHook([] { VersionChecker::sharedInstance().checkVersion(); });
        VersionChecker::sharedInstance().setAlertPresenter(
            [this](const std::shared_ptr<VersionCheckResultItem> &r) {
                shown << r;
                alert = std::make_unique<QObject>();
                return alert.get();
            });
        VersionChecker::sharedInstance().setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    // The recorders capture this Fixture and the checker outlives it, so they are taken out before
    // the members go.
    ~Fixture() {
        VersionChecker::sharedInstance().setAlertPresenter({});
        VersionChecker::sharedInstance().setUrlOpener({});
        ZVErrorHandler::setCheckVersionHook({});
    }
    int checks() const {
        int n = 0;
        // Counts what reached the server, so a check that was started but sent no request does not
        // show here.
        for (const auto &rq : http.requests())
            n += rq.path == QLatin1String("/system/check/upgrade");
        return n;
    }
    void waitUntilIdle() {
        EXPECT_TRUE(QTest::qWaitFor([] { return !VersionChecker::sharedInstance().isChecking(); }, 10000));
    }
};

} // namespace

TEST(VersionCheck, A179990AnswerToTheCheckItselfStartsNoOtherCheck) {
    Fixture f;
    f.checkAnswers179990 = true;
    VersionChecker::sharedInstance().checkVersion();
    f.waitUntilIdle();
    // The error reaction ran before the check's own failure path and found it on its way.
    EXPECT_EQ(f.checks(), 1);
    EXPECT_FALSE(VersionChecker::sharedInstance().isChecking());
    EXPECT_TRUE(f.shown.isEmpty());
}

TEST(VersionCheck, ABurstOf179990RepliesGivesOneCheckAndOneAlert) {
    Fixture f;
    f.checkData = {{"need_upgrade", true},
                   {"unsupported", true},
                   {"message", "请升级"},
                   {"desc", "新版本"},
                   {"download", "https://example.com/get"}};
    int failures = 0;
    // The three requests go out without waiting for each other, so their failures can come in
    // while a check is still running.
    for (int i = 0; i < 3; ++i)
        ZVHTTPAPIManager::manager().sendRequestWithPath(
            QStringLiteral("/api/room"), ZVRequestMethodPOST, {{"room_id", i}}, [](auto) {},
            [&](const ZVError &e) { failures += e.code == 179990; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 3; }, 10000));
    f.waitUntilIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shown.size() == 1; }, 10000));
    EXPECT_EQ(f.shown[0]->message(), QStringLiteral("请升级"));
    EXPECT_TRUE(f.shown[0]->unsupported());
    // Another check while the alert is up shows no second one.
    VersionChecker::sharedInstance().checkVersion();
    f.waitUntilIdle();
    // One check for the burst and at most one for the explicit call.
    EXPECT_LE(f.checks(), 2);
    EXPECT_EQ(f.shown.size(), 1);
    EXPECT_EQ(VersionChecker::sharedInstance().currentAlert(), f.alert.get());
}

TEST(VersionCheck, NoUpgradeShowsNothingAndOnlyWebPagesAreOpened) {
    Fixture f;
    f.checkData = {{"need_upgrade", false}, {"message", "x"}};
    VersionChecker::sharedInstance().checkVersion();
    f.waitUntilIdle();
    EXPECT_EQ(f.checks(), 1);
    EXPECT_TRUE(f.shown.isEmpty());

    VersionCheckResultItem result;
    // Of the five addresses only the https and http ones may reach the opener, in that order; the
    // file path and the two app schemes must be dropped.
    for (const char *address : {"https://example.com/app", "http://example.com/app", "file:///usr/bin/xterm",
                                "vantoktv://open?jump_type=90", "itms-services://?action=download"}) {
        result.setDownload(QString::fromUtf8(address));
        VersionChecker::sharedInstance().updateClick(result);
    }
    EXPECT_EQ(f.opened, (QList<QUrl>{QUrl("https://example.com/app"), QUrl("http://example.com/app")}));
}
