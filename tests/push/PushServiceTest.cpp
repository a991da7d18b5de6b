#include "PushFixture.h"

#include "app/AppResources.h"
#include "app/LaunchOptions.h"
#include "app/ZVRedBadgeView.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/push/PushConnection.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "sandbox/PushServer.h"
#include "sandbox/SandboxServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWindow>

using namespace pushtest;

namespace {

// The stand-in service with its push endpoint; the app aimed at it as the command line does.
class PushServiceTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        ASSERT_TRUE(server.start());
        const QString services =
            QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(LaunchOptions::current().parse({"zorv", "--services", services}));
        UserViewModel::sharedInstance().resetForTesting();
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    void TearDown() override {
        PushTest::TearDown();
        LaunchOptions::current().parse({"zorv"});
    }

    // Starts the handler and waits until the service has given this device its token.
    QString registerDevice() {
        handler->registerPushService({});
        EXPECT_TRUE(QTest::qWaitFor([&] { return PushClient::shared().isRegisteredForRemoteNotifications(); },
                                    10000));
        return QString::fromLatin1(PushClient::shared().deviceToken());
    }

    // What the control route answers, through real HTTP as a developer's tool would call it.
    int push(const QJsonObject &body) {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server.baseUrl() + "/sandbox/push"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return envelope.value("data").toObject().value("delivered").toInt(-1);
    }

    bool waitForEvent(const QString &event) {
        return QTest::qWaitFor([&] { return events.contains(event); }, 10000);
    }

    SandboxServer server;
};

const QJsonObject kRoomPayload{{"jump_type", "20"},
                               {"jump_id", "1001"},
                               {"aps", QJsonObject{{"alert", "主播开播啦"}}},
                               {"notify_sys", 3},
                               {"notify_broadcast", 2}};

} // namespace

TEST_F(PushServiceTest, RegistrationGivesATokenThatTheServiceKnows) {
    const QString token = registerDevice();
    EXPECT_EQ(token.size(), 64);
    EXPECT_EQ(events.first(), "token:" + token);
    const PushServer::Device *device = PushServer::of(server).device(token);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->types, 7);

    // The badge goes to the service when the app resigns.
    handler->handlePushWith(kRoomPayload.toVariantMap(), true);
    QSignalSpy changed(&PushServer::of(server), &PushServer::deviceChanged);
    handler->appResignActive();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(PushServer::of(server).device(token)->badge, 5);
}

TEST_F(PushServiceTest, ALaunchWhoseWindowIsOnItsWayToTheScreenRegistersOnceItIsShown) {
    // As at launch: the window is shown but not yet on screen when the push service starts, so the
    // connection waits for its first frame, and then opens.
    auto window = std::make_unique<ui::Window>();
    QWidget *screen = window->window();
    screen->hide(); // an earlier test may have shown the screen
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !screen->windowHandle() || !screen->windowHandle()->isExposed(); }));
    ui::Application::shared().setDelegateWindow(window.get());
    window->makeKeyAndVisible();
    ASSERT_FALSE(screen->windowHandle()->isExposed());
    const QString token = registerDevice();
    EXPECT_TRUE(screen->windowHandle()->isExposed());
    EXPECT_NE(PushServer::of(server).device(token), nullptr);
}

TEST_F(PushServiceTest, AliasFollowsLoginOnlyWhileRegistered) {
    // Not registered: nothing is sent.
    handler->userDidLogout({});
    EXPECT_TRUE(PushClient::shared().alias().isNull());

    const QString token = registerDevice();
    QSignalSpy changed(&PushServer::of(server), &PushServer::deviceChanged);
    UserViewModel::sharedInstance().setCurUserAll(
        ZVJSONMapper::modelWithJSON<UserAllItem>(QJsonObject{{"user", QJsonObject{{"id", "30001"}}}}));
    NotificationCenter::defaultCenter().post("kNotification_DidLogin");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(PushServer::of(server).device(token)->alias, "30001");

    NotificationCenter::defaultCenter().post("kNotification_DidLogout");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(PushServer::of(server).device(token)->alias, "#");
}

TEST_F(PushServiceTest, PushInFrontShowsATipAndSetsTheCounters) {
    const QString token = registerDevice();
    EXPECT_EQ(push({{"device_token", token}, {"payload", kRoomPayload}}), 1);
    ASSERT_TRUE(waitForEvent("tip:主播开播啦"));
    EXPECT_EQ(counters(), QStringList({"3", "2", "5"}));
    EXPECT_FALSE(events.join(",").contains("route"));

    // An in-app message carries its payload as extras: counters only.
    EXPECT_EQ(
        push({{"kind", "message"}, {"content", "x"}, {"payload", QJsonObject{{"notify_broadcast", 4}}}}), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counters() == QStringList({"0", "4", "4"}); }, 10000));

    // Another device's token reaches nobody here.
    EXPECT_EQ(push({{"device_token", QString(64, QChar('0'))}, {"payload", kRoomPayload}}), 0);
}

TEST_F(PushServiceTest, PushWhileMinimisedWaitsOnTheDesktopAndAClickOpensItsTarget) {
    const QString token = registerDevice();
    active = false;
    EXPECT_EQ(push({{"device_token", token}, {"payload", kRoomPayload}}), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.shown.isEmpty(); }, 10000));
    EXPECT_EQ(desktop.shown.first().body, "主播开播啦");
    EXPECT_EQ(counters(), QStringList({"0", "0", "0"})); // nothing until it is clicked

    desktop.shown.first().onClick();
    EXPECT_EQ(counters(), QStringList({"3", "2", "5"}));
    EXPECT_TRUE(events.contains("activate"));
    EXPECT_FALSE(events.contains("tip:主播开播啦")); // opened from outside: no tip
    ASSERT_TRUE(waitForEvent("route:20/1001"));
}

// Dropped by the service, the connection comes back on its own in the push channel's rhythm (the
// connections' table) and keeps its token; dropped again before it held, it waits the next
// spacing.
TEST_F(PushServiceTest, ConnectionComesBackAfterTheServiceDropsIt) {
    const QString token = registerDevice();
    ManualClock clock;
    const ConnectionRhythm &rhythm = connection_rhythms::of(Connection::Push);
    QSignalSpy registered(&PushServer::of(server), &PushServer::deviceRegistered);
    for (const int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        for (QWebSocket *socket : PushServer::of(server).findChildren<QWebSocket *>())
            socket->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return !PushClient::shared().connection()->isConnected(); }, 5000));
        clock.advance(rhythm.spacing(attempt) - 0.1);
        // A try that came before its time would have begun as the clock passed it.
        const RetryRhythm &tries = PushClient::shared().connection()->rhythm();
        EXPECT_TRUE(tries.isPending() && !tries.isInFlight()) << "back before its time";
        EXPECT_EQ(registered.count(), attempt - 1) << "back before its time";
        clock.advance(0.1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return registered.count() == attempt; }, 10000));
        EXPECT_EQ(registered.last().at(0).toString(), token);
    }
}

TEST_F(PushServiceTest, PushedCountersShowTheRedDotOverTheFourthTab) {
    initAppResources();
    PushHandler *h = handler.get();
    ZVTabBarController::setRedNotifyProvider([h]() -> QObject * { return h->redNofity(); });
    auto *window = new ui::Window;
    auto *shell = new ZVTabBarController(window);
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    ASSERT_NE(shell->redDot(), nullptr);
    EXPECT_TRUE(shell->redDot()->isHidden());

    const QString token = registerDevice();
    EXPECT_EQ(
        push({{"device_token", token}, {"kind", "message"}, {"payload", QJsonObject{{"notify_sys", 2}}}}), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell->redDot()->isHidden(); }, 10000));
    handler->resetRedBadge(ZVRedBadgeTypeSystem);
    EXPECT_TRUE(shell->redDot()->isHidden());

    ZVTabBarController::setRedNotifyProvider({});
    delete window;
}

namespace {

// The push connection as the program makes it, alone in a process of its own (a test program's
// other tests may load anything): run by the test below, skipped in a run of its own.
class PushConnectionAlone : public PushTest {};

bool tlsLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = maps.readAll();
    return text.contains("/libssl.so") || text.contains("/libcrypto.so");
}

} // namespace

TEST_F(PushConnectionAlone, RegistersWithoutLoadingTls) {
    const QString services = qEnvironmentVariable("ZORV_TEST_PUSH_SERVICES");
    if (services.isEmpty())
        GTEST_SKIP() << "run by PushServiceTest.AWsConnectionLeavesTlsUnloaded";
    ASSERT_FALSE(tlsLoaded()) << "loaded before the test";
    ASSERT_TRUE(LaunchOptions::current().parse({"zorv", "--services", services}));
    handler->registerPushService({});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return PushClient::shared().isRegisteredForRemoteNotifications(); }, 10000));
    EXPECT_FALSE(tlsLoaded());
}

// OpenSSL and its libraries (some 4 MB resident) are not loaded for a ws:// address.
TEST_F(PushServiceTest, AWsConnectionLeavesTlsUnloaded) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORV_TEST_PUSH_SERVICES"),
               QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact)));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PushConnectionAlone.RegistersWithoutLoadingTls")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_EQ(PushServer::of(server).devices().size(), 1);
}
