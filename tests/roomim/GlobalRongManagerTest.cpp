#include "RefusingPort.h"
#include "tests/im/ChatFixture.h"
#include "tests/support/SampleLogin.h"

#include "app/im/RCRichMessage.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "room/im/GlobalRongManager.h"
#include "sandbox/SandboxSessions.h"

#include <QLoggingCategory>
#include <QTcpServer>

using namespace chattest;

namespace {

// Every log line written while it lives (from any thread).
class LogCapture {
public:
    LogCapture() {
        instance() = this;
        // The chat's debug lines are what is looked at; they show only when their category is on.
        QLoggingCategory::setFilterRules(QStringLiteral("zorv.room.debug=true"));
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            LogCapture *self = instance();
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << text;
        });
    }
    ~LogCapture() {
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static LogCapture *&instance() {
        static LogCapture *current = nullptr;
        return current;
    }
    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// One completion's outcome and the thread it came on.
struct Outcome {
    QMutex mutex;
    bool called = false;
    int calls = 0;
    std::optional<ZVError> error;
    std::thread::id thread;

    GlobalRongManager::Completion completion() {
        return [this](const std::optional<ZVError> &e) {
            QMutexLocker lock(&mutex);
            called = true;
            ++calls;
            error = e;
            thread = std::this_thread::get_id();
        };
    }
    bool wait() {
        return QTest::qWaitFor(
            [this] {
                QMutexLocker lock(&mutex);
                return called;
            },
            5000);
    }
};

// Logs the stand-in service's sample user in, as a login reply would; returns the user's id.
QString logInSampleUser(SandboxServer &server) {
    return zorvtest::logInSampleUser(server, zorvtest::LoginNotice::Silent);
}

class RongManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(service.server.baseUrl()));
        client.setServerUrl(service.relayUrl());
        GlobalRongManager::manager().setClientForTesting(&client);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    void TearDown() override {
        GlobalRongManager::manager().setClientForTesting(nullptr);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }

    ChatService service;
    Recorder rec; // outlives the client
    RCIMClient client;
};

} // namespace

TEST_F(RongManagerTest, FetchesATokenStartsRegistersAndConnectsWithoutLoggingTheToken) {
    LogCapture log;
    Outcome outcome;
    GlobalRongManager &rong = GlobalRongManager::manager();
    EXPECT_EQ(GlobalRongManager::appKey(), "q4zx9nd2vkw6p");
    rong.initRougCloudWithRoomID(QStringLiteral("7"), outcome.completion());
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.thread, std::this_thread::get_id()); // after the main thread's look at the login
    EXPECT_EQ(client.appKey(), "q4zx9nd2vkw6p");

    // Nobody logged in: a visitor's chat id, and the client's current user stays as it made it.
    const QString userId = rong.rongCloudUserID();
    EXPECT_TRUE(userId.startsWith("visitor_"));
    ASSERT_FALSE(rong.rongCloudToken().isEmpty());
    QTest::qWait(20); // let a wrong main-thread user update show itself
    ASSERT_TRUE(client.currentUserInfo().has_value());
    EXPECT_EQ(client.currentUserInfo()->userId, userId);
    EXPECT_TRUE(client.currentUserInfo()->name.isNull());

    EXPECT_TRUE(log.lines().contains(QStringLiteral("登录成功。当前登录的用户ID：%1").arg(userId)));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(rong.rongCloudToken())) << line.toStdString();

    // The registered line type arrives decoded, with the relay's sender stamp.
    ASSERT_TRUE(service.join(client, "room-7", rec));
    client.setReceiveMessageDelegate(&rec, nullptr);
    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "1002", otherRec));
    ASSERT_TRUE(service.join(*other, "room-7", otherRec));
    auto line = RCRichMessage::messageWithContent(QStringLiteral("主播好"));
    line->setItemID("199");
    line->setSenderUserInfo(std::make_shared<RCUserInfo>(RCUserInfo{"1", QStringLiteral("假主播"), {}}));
    other->sendMessage(ConversationType_CHATROOM, "room-7", line, {}, {}, otherRec.sent(),
                       otherRec.sendFailed());
    ASSERT_TRUE(rec.waitForUserLines(1));
    const auto got = std::dynamic_pointer_cast<RCRichMessage>(rec.userLines()[0].message.content);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->content(), QStringLiteral("主播好"));
    EXPECT_EQ(got->itemID(), "199");
    EXPECT_EQ(got->senderUserInfo()->userId, "1002");
    EXPECT_EQ(got->senderUserInfo()->name, QStringLiteral("假主播")); // a display name only
    client.setReceiveMessageDelegate(nullptr, nullptr);
}

TEST_F(RongManagerTest, ALoggedInUsersChatIdAndNameReachTheClient) {
    GlobalRongManager &rong = GlobalRongManager::manager();
    // Before any connect the client has no current user: nothing changes.
    auto early = std::make_shared<UserItem>();
    early->setId("1001");
    rong.setRongCloudUser(*early);
    EXPECT_FALSE(client.currentUserInfo().has_value());

    const QString id = logInSampleUser(service.server);
    // The completion already finds the current user named.
    std::optional<RCUserInfo> atCompletion;
    std::atomic<bool> completed{false};
    rong.initRougCloudWithRoomID(QStringLiteral("7"), [&](const std::optional<ZVError> &error) {
        EXPECT_FALSE(error.has_value());
        atCompletion = client.currentUserInfo();
        completed = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.load(); }, 5000));
    EXPECT_EQ(rong.rongCloudUserID(), id);
    ASSERT_TRUE(atCompletion.has_value());
    EXPECT_EQ(atCompletion->name, QStringLiteral("小柚子"));
    EXPECT_EQ(atCompletion->userId, id);

    // A later login (no room open) updates the record too.
    auto renamed = std::make_shared<UserItem>();
    renamed->setId(id);
    renamed->setNick_name(QStringLiteral("小明2"));
    rong.setRongCloudUser(*renamed);
    EXPECT_EQ(client.currentUserInfo()->name, QStringLiteral("小明2"));
}

TEST_F(RongManagerTest, FailuresReachTheCompletionAsTheRoomExpectsThem) {
    GlobalRongManager &rong = GlobalRongManager::manager();
    LogCapture log;

    // Refused token: code 0, still an error.
    Outcome refused;
    rong.loginRongCloudWithToken(QStringLiteral("not-a-token"), refused.completion());
    ASSERT_TRUE(refused.wait());
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->domain, "RongCloundError");
    EXPECT_EQ(refused.error->code, 0);
    EXPECT_EQ(refused.error->localizedDescription(), QStringLiteral("token过期或者不正确"));

    // Connect error: the client's code, written in decimal.
    service.relay->setAppKey(QStringLiteral("another-key"));
    Outcome failed;
    rong.initRougCloudWithRoomID(QStringLiteral("7"), failed.completion());
    ASSERT_TRUE(failed.wait());
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->domain, "RongCloundError");
    EXPECT_EQ(failed.error->code, RC_APP_KEY_INVALID);
    EXPECT_EQ(failed.error->localizedDescription(), QStringLiteral("登录的错误码为:31002"));
    const QString token = rong.rongCloudToken();
    ASSERT_FALSE(token.isEmpty());
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(token) || line.contains("not-a-token")) << line.toStdString();

    // The token call itself fails: the request's error, on the main thread, and no connect.
    const zorvtest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    ZVHTTPAPIManager::manager().setBaseURLForTesting(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.port())));
    Outcome noToken;
    rong.initRougCloudWithRoomID(QStringLiteral("7"), noToken.completion());
    ASSERT_TRUE(noToken.wait());
    ASSERT_TRUE(noToken.error.has_value());
    EXPECT_EQ(noToken.error->domain, ZVHTTPAPIManager::kTransportErrorDomain);
    EXPECT_EQ(noToken.thread, std::this_thread::get_id());
    EXPECT_EQ(rong.rongCloudToken(), token); // unchanged by the failed call
    QTest::qWait(20);
    EXPECT_EQ(noToken.calls, 1);
}
