#include "ChatFixture.h"
#include "RefusingPort.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"
#include "platform/im/RCTextMessage.h"
#include "sandbox/SandboxSessions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace chattest;

namespace {

// A body sent as it is, under any type name (what a modified client could send).
class RawContent : public RCMessageContent {
public:
    // The body is neither parsed nor checked here, so broken JSON or an unknown type name gets as
    // far as the relay.
    RawContent(QString type, QByteArray body) : m_type(std::move(type)), m_body(std::move(body)) {}
    QString objectName() const override { return m_type; }
    RCMessagePersistent persistentFlag() const override { return MessagePersistent_ISCOUNTED; }
    QByteArray encode() const override { return m_body; }
    // Keeps the received bytes unchanged, so that encode() later returns exactly what arrived.
    void decodeWithData(const QByteArray &data) override { m_body = data; }

private:
    QString m_type;
    QByteArray m_body;
};

// Unless told otherwise, the line claims to come from user 666. A test can therefore tell a sender
// stamped by the relay from one believed from the body. The item id travels as a JSON string, not
// as a number.
QByteArray richLine(int itemId, const QString &text, const QString &claimedId = QStringLiteral("666")) {
    return QJsonDocument(QJsonObject{{"content", text},
                                     {"item_id", QString::number(itemId)},
                                     {"user", QJsonObject{{"id", claimedId}, {"name", "Mallory"}}}})
        .toJson(QJsonDocument::Compact);
}

std::shared_ptr<RCMessageContent> raw(const QByteArray &body,
                                      const QString &type = QStringLiteral("RC:RichMsg")) {
    return std::make_shared<RawContent>(type, body);
}

// Receives rich lines as raw bodies so the test sees exactly what the relay forwarded.
void registerRaw(RCIMClient &client) {
    // The factory starts with an empty body, which decodeWithData() replaces with the received
    // one.
    client.registerMessageType(QStringLiteral("RC:RichMsg"), [] {
        return std::make_shared<RawContent>(QStringLiteral("RC:RichMsg"), QByteArray());
    });
}

// Gives the received bytes only if the client decoded the message into a RawContent, so
// registerRaw() has to come first.
QByteArray bodyOf(const RCMessage &m) {
    return m.content->encode();
}

// Two connected users; Bob's hook records the raw lines he gets.
struct AliceAndBob {
    // Bob's type and hook are set before he connects, so no line can arrive ahead of them. ASSERT
    // macros cannot be used in a constructor, so the result is kept in connected and the test has
    // to check it. If Alice fails to connect, Bob is not tried.
    explicit AliceAndBob(ChatService &service) : alice(service.makeClient()), bob(service.makeClient()) {
        registerRaw(*bob);
        bob->setReceiveMessageDelegate(&b, nullptr);
        connected = service.connect(*alice, "1001", a) && service.connect(*bob, "1002", b);
    }
    Recorder a, b; // outlive the clients that report into them
    std::unique_ptr<RCIMClient> alice, bob;
    bool connected = false;
};

} // namespace

TEST(ImClient, EachConnectGetsExactlyOneOutcomeOnAClientThread) {
    ChatService service;
    const zorvtest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const QUrl deadUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(closed.port()));

    // validToken chooses between a token issued by the relay and the text "x", which it never
    // issued.
    struct Case {
        const char *name;
        QString appKey;
        QUrl url;
        bool validToken;
        QString expected;
    };
    // Each failing row spoils a single input and keeps the others good, so the expected code can
    // be traced to that input.
    const std::vector<Case> cases = {
        {"valid token", kAppKey, service.relayUrl(), true, QStringLiteral("success:4242")},
        {"unknown token", kAppKey, service.relayUrl(), false, QStringLiteral("token")},
        {"wrong application key", QStringLiteral("nope"), service.relayUrl(), true,
         QStringLiteral("error:%1").arg(RC_APP_KEY_INVALID)},
        {"never started", QString(), service.relayUrl(), true,
         QStringLiteral("error:%1").arg(RC_NOT_INITIALIZED)},
        {"relay unreachable", kAppKey, deadUrl, true, QStringLiteral("error:%1").arg(RC_NOT_CONNECTED)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        RCIMClient client;
        client.initWithAppKey(c.appKey);
        client.setServerUrl(c.url);
        const QString token =
            c.validToken ? service.relay->issueToken(QStringLiteral("4242")) : QStringLiteral("x");
        client.connectWithToken(token, rec.connected(), rec.failed(), rec.tokenIncorrect());
        ASSERT_TRUE(rec.waitFor(1));
        // waitFor(1) returns as soon as one entry is there, so the exact count below means
        // something only after this.
        client.waitUntilIdle(); // every outcome queued so far has run: a wrong second one shows
        const auto entries = rec.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].what, c.expected);
        EXPECT_NE(entries[0].thread, std::this_thread::get_id());
        // The status has to agree with the outcome: connected in the success row and in no other.
        EXPECT_EQ(client.connectionStatus() == ConnectionStatus_Connected, c.expected.startsWith("success"));
    }
}

TEST(ImClient, ALaterConnectOrALogoutCancelsTheConnectUnderWayAndTheCurrentUserFollowsTheLogin) {
    ChatService service;
    Recorder first, second, third;
    auto client = service.makeClient();
    EXPECT_FALSE(client->currentUserInfo().has_value());
    // Nobody is logged in yet, so there is no user whose name could be changed.
    EXPECT_FALSE(client->updateCurrentUserInfo(QStringLiteral("x"), QStringLiteral("1")));

    client->connectWithToken(service.relay->issueToken("1"), first.connected(), first.failed(),
                             first.tokenIncorrect());
    // Issued without waiting for the first connect, which is therefore still open and has to end
    // as cancelled. Both tokens are valid, so only the overlap can make the first one fail.
    client->connectWithToken(service.relay->issueToken("2"), second.connected(), second.failed(),
                             second.tokenIncorrect());
    // The two reports go to separate recorders, so this order of waiting does not depend on which
    // one comes first.
    ASSERT_TRUE(second.waitFor(1));
    ASSERT_TRUE(first.waitFor(1));
    client->waitUntilIdle();
    EXPECT_EQ(first.whats(), QStringList{QStringLiteral("error:%1").arg(RC_CANCELLED)});
    EXPECT_EQ(second.whats(), QStringList{"success:2"});
    ASSERT_TRUE(client->currentUserInfo().has_value());
    EXPECT_EQ(client->currentUserInfo()->userId, "2");
    EXPECT_TRUE(client->updateCurrentUserInfo(QStringLiteral("小明"), QStringLiteral("2")));
    EXPECT_EQ(client->currentUserInfo()->name, QStringLiteral("小明"));

    client->connectWithToken(service.relay->issueToken("3"), third.connected(), third.failed(),
                             third.tokenIncorrect());
    // The client was already connected as user 2. The logout must still end the newer, unfinished
    // connect with an outcome of its own, not leave its caller waiting.
    client->logout();
    ASSERT_TRUE(third.waitFor(1));
    client->waitUntilIdle();
    EXPECT_EQ(third.whats(), QStringList{QStringLiteral("error:%1").arg(RC_CANCELLED)});
}

TEST(ImClient, TwoClientsExchangeLinesInOrderWithRelayStampedSendersAndNoHistory) {
    ChatService service;
    AliceAndBob pair(service);
    // Named references rather than a structured binding: lambdas below capture them, which
    // clang refuses for bindings.
    Recorder &a = pair.a, &b = pair.b;
    auto &alice = pair.alice, &bob = pair.bob;
    const bool connected = pair.connected;
    ASSERT_TRUE(connected);
    ASSERT_TRUE(service.join(*alice, "room-1", a));

    // Before Bob joins: he must never see this line, join with -1 brings no history.
    alice->sendMessage(ConversationType_CHATROOM, "room-1", raw(richLine(199, "early")), {}, {}, a.sent(),
                       a.sendFailed());
    // Waits for the relay's answer to the early line before Bob joins. Otherwise the line could
    // reach the relay after his join and be delivered to him rightly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.whats().filter("sent:").size() == 1; }, 5000));
    ASSERT_TRUE(service.join(*bob, "room-1", b));
    bob->waitUntilIdle();
    // Counts user lines only, because the relay's join notices also reach Bob's hook.
    EXPECT_EQ(b.userLineCount(), 0);

    const int n = 40;
    // The forty lines are sent without waiting for answers in between, so many can be under way at
    // once and a mix-up in their order would show.
    for (int i = 0; i < n; ++i)
        alice->sendMessage(ConversationType_CHATROOM, "room-1", raw(richLine(199, QString::number(i))), {},
                           {}, a.sent(), a.sendFailed());
    ASSERT_TRUE(b.waitForUserLines(n));
    // One more than n, because the early line's answer is in the same recorder: 40 + 1 = 41.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.whats().filter("sent:").size() == n + 1; }, 5000));
    // Gives a duplicate that is already queued the chance to arrive before the exact count is
    // checked.
    bob->waitUntilIdle();

    const auto lines = b.userLines();
    ASSERT_EQ(int(lines.size()), n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const RCMessage &m = lines[i].message;
        EXPECT_EQ(QJsonDocument::fromJson(bodyOf(m)).object().value("content").toString(),
                  QString::number(i));
        EXPECT_EQ(m.senderUserId, "1001");
        ASSERT_TRUE(m.content->senderUserInfo());
        EXPECT_EQ(m.content->senderUserInfo()->userId, "1001"); // not the "666" the body claimed
        EXPECT_EQ(m.targetId, "room-1");
        // All lines come on one thread, so the hook is not called from several threads at once
        // during this run.
        EXPECT_EQ(lines[i].thread, lines[0].thread);
    }
    EXPECT_NE(lines[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(a.whats().filter("sendError").isEmpty());
}

TEST(ImClient, RelayRefusesSilencedUsersReservedKindsAndOversizedBodies) {
    ChatService service;
    AliceAndBob pair(service);
    Recorder &a = pair.a, &b = pair.b;
    auto &alice = pair.alice, &bob = pair.bob;
    const bool connected = pair.connected;
    ASSERT_TRUE(connected);
    ASSERT_TRUE(service.join(*bob, "room-1", b));
    // Done before Alice joins, so that her join already meets the silence.
    service.relay->setSilenced("room-1", "1001", true, 0, /*quiet=*/true);

    // A silenced user's join answers 23408 but the room is joined: lines still arrive.
    alice->setReceiveMessageDelegate(&a, nullptr);
    alice->joinChatRoom("room-1", -1, a.done("joined"), a.failed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.whats().contains("error:23408"); }, 5000));
    // Bob is not silenced, so his line is accepted, and it has to reach Alice although her join
    // reported an error.
    bob->sendMessage(ConversationType_CHATROOM, "room-1", RCTextMessage::messageWithContent("hi"), {}, {},
                     b.sent(), b.sendFailed());
    ASSERT_TRUE(a.waitForUserLines(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.whats().filter("sent:").isEmpty(); }, 5000));
    EXPECT_EQ(a.userLines()[0].message.objectName, "RC:TxtMsg");
    // The cast is unchecked. It relies on the client decoding RC:TxtMsg into an RCTextMessage by
    // itself, as Alice has registered no type up to here.
    EXPECT_EQ(std::static_pointer_cast<RCTextMessage>(a.userLines()[0].message.content)->content(), "hi");

    struct Case {
        const char *name;
        std::shared_ptr<RCMessageContent> content;
        int expectedCode;
    };
    // The text alone already has kMaxBodyBytes characters, so the JSON around it pushes the body
    // over the limit.
    const QByteArray huge = richLine(199, QString(rcim::kMaxBodyBytes, QLatin1Char('x')));
    // The body itself is acceptable, so the refusal can only come from Alice being silenced.
    const std::vector<Case> aliceCases = {{"silenced", raw(richLine(199, "x")), FORBIDDEN_IN_CHATROOM}};
    // Bob may speak in this room, so each refusal here is caused by the body or the type name and
    // not by his standing.
    std::vector<Case> bobCases = {
        {"oversized", raw(huge), RC_MSG_SIZE_OUT_OF_LIMIT},
        {"not json", raw("{nope"), RC_BAD_REQUEST},
        {"unknown type", raw(richLine(199, "x"), "XX:Hack"), RC_MSG_NOT_ALLOWED},
        {"no item id", raw(R"({"content":"x"})"), RC_MSG_NOT_ALLOWED},
    };
    for (int item : {2, 99, 200, 201, 202, 1001, -1, 0, 99999999})
        bobCases.push_back({"reserved item", raw(richLine(item, "x")), RC_MSG_NOT_ALLOWED});

    // Sends the cases one at a time and looks only at entries added since the send. A line
    // accepted by mistake is recorded as "sent:", which does not contain "send", so value(0) is
    // then an empty string and the comparison fails. A failed ASSERT leaves only this lambda, not
    // the test.
    auto check = [&](RCIMClient &client, Recorder &rec, const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const int before = int(rec.entries().size());
            client.sendMessage(ConversationType_CHATROOM, "room-1", c.content, {}, {}, rec.sent(),
                               rec.sendFailed());
            ASSERT_TRUE(rec.waitFor(before + 1));
            EXPECT_EQ(rec.whats().mid(before).filter("send").value(0),
                      QStringLiteral("sendError:%1").arg(c.expectedCode));
        }
    };
    check(*alice, a, aliceCases);
    check(*bob, b, bobCases);

    // Role claims are the service's to make: a super-manager badge in a user's extra is dropped.
    const QString extra = R"({"superId":3,"nickColor":"00ff00","textColor":"ff0000"})";
    // Registered only now, because the part above needed Alice's client to decode lines by itself.
    // From here on she keeps the body as the relay forwarded it.
    alice->registerMessageType(QStringLiteral("RC:RichMsg"), [] {
        return std::make_shared<RawContent>(QStringLiteral("RC:RichMsg"), QByteArray());
    });
    const int linesBefore = a.userLineCount();
    bob->sendMessage(ConversationType_CHATROOM, "room-1",
                     raw(QJsonDocument(QJsonObject{{"content", "x"}, {"item_id", "100"}, {"extra", extra}})
                             .toJson(QJsonDocument::Compact)),
                     {}, {}, b.sent(), b.sendFailed());
    ASSERT_TRUE(a.waitForUserLines(linesBefore + 1));
    const QJsonObject got = QJsonDocument::fromJson(bodyOf(a.userLines().back().message)).object();
    // extra is a JSON document stored as a string inside the body, so it has to be parsed a second
    // time.
    const QJsonObject gotExtra = QJsonDocument::fromJson(got.value("extra").toString().toUtf8()).object();
    // superId and nickColor are removed while textColor passes, so the relay filters single keys
    // and does not drop the whole extra.
    EXPECT_EQ(gotExtra, QJsonObject({{"textColor", "ff0000"}}));
    // Bob's hook has been set since the start and two of his lines were accepted, so a zero here
    // shows that neither came back to him.
    EXPECT_EQ(b.userLineCount(), 0); // the sender never gets its own line back
}

TEST(ImClient, ADroppedConnectionEndsPendingCallsOnceAndLogoutThenConnectWorksAgain) {
    ChatService service;
    Recorder a;
    auto alice = service.makeClient();
    // Status changes go into the same recorder as the outcomes, so the checks below have to sort
    // them out.
    alice->setConnectionStatusDelegate(&a);
    ASSERT_TRUE(service.connect(*alice, "1001", a));
    ASSERT_TRUE(service.join(*alice, "room-1", a));

    // Calls queued right before the connection goes away each still get one outcome.
    const int before = int(a.entries().size());
    alice->sendMessage(ConversationType_CHATROOM, "room-1", raw(richLine(199, "x")), {}, {}, a.sent(),
                       a.sendFailed());
    alice->joinChatRoom("room-2", -1, a.done("joined2"), a.failed());
    // Follows at once, so the send and the join may or may not have been answered by then. The
    // test therefore counts the outcomes and does not ask which ones they are.
    alice->logout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.whats().contains("status:12"); }, 5000));
    alice->waitUntilIdle();
    QStringList outcomes = a.whats().mid(before);
    outcomes.removeAll("status:12");
    // One outcome for the send and one for the join. Fewer would be a lost call and more a doubled
    // report.
    EXPECT_EQ(outcomes.size(), 2) << outcomes.join(',').toStdString();
    EXPECT_EQ(alice->connectionStatus(), ConnectionStatus_SignOut);

    // Calls after logout fail at once; a second start is harmless; a new connect works.
    alice->joinChatRoom("room-1", -1, a.done("joined3"), a.failed());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return a.whats().contains(QStringLiteral("error:%1").arg(RC_NOT_CONNECTED)); }, 5000));
    alice->initWithAppKey(kAppKey);
    alice->initWithAppKey(kAppKey);
    ASSERT_TRUE(service.connect(*alice, "1001", a));
    ASSERT_TRUE(service.join(*alice, "room-1", a));

    // The relay side drops: the hook hears it and later calls fail instead of hanging.
    service.relay->disconnectUser("1001");
    // Waits until the client itself has noticed the drop. A line sent earlier would still be
    // racing with the closing connection.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return a.whats().contains(QStringLiteral("status:%1").arg(ConnectionStatus_NETWORK_UNAVAILABLE));
        },
        5000));
    const int afterDrop = int(a.entries().size());
    alice->sendMessage(ConversationType_CHATROOM, "room-1", raw(richLine(199, "x")), {}, {}, a.sent(),
                       a.sendFailed());
    ASSERT_TRUE(a.waitFor(afterDrop + 1));
    // The filter leaves out status entries. What remains must be the single failure of this one
    // send.
    EXPECT_EQ(a.whats().mid(afterDrop).filter("send"),
              QStringList{QStringLiteral("sendError:%1").arg(RC_NOT_CONNECTED)});
    alice->setConnectionStatusDelegate(nullptr);
}

TEST(ImClient, ARelayThatNeverAnswersTimesTheConnectOut) {
    // Listens, but no code here ever answers the client's connect request.
    QWebSocketServer mute(QStringLiteral("mute"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    // Exists before the client, so the timeout is armed on this clock and runs only when the test
    // advances it.
    ManualClock clock;
    Recorder rec;
    RCIMClient client;
    client.initWithAppKey(kAppKey);
    client.setServerUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(mute.serverPort())));
    client.connectWithToken("t", rec.connected(), rec.failed(), rec.tokenIncorrect());
    // The timeout has to be pending before the clock moves. Time advanced earlier would not count
    // towards it, and the test would then wait for an outcome that never comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return DelayedCalls::pendingCount(&client) == 1; }, 5000));
    clock.advance(RCIMClient::kAnswerTimeoutSeconds - 0.5);
    // Half a second of clock time is still missing. The short real wait lets an outcome that comes
    // too early show up.
    QTest::qWait(20);
    EXPECT_EQ(rec.entries().size(), 0u);
    // The two steps add up to half a second past the limit: -0.5 + 1.0 = +0.5.
    clock.advance(1.0);
    ASSERT_TRUE(rec.waitFor(1));
    client.waitUntilIdle();
    EXPECT_EQ(rec.whats(), QStringList{QStringLiteral("error:%1").arg(RC_TIMEOUT)});
}

TEST(ImClient, AHookThatFallsBehindLosesLinesInsteadOfGrowingTheQueue) {
    // A receive hook that blocks until released (at the latest when the test ends).
    struct Blocking : RCIMReceiveMessageDelegate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        // Atomic because the hook's thread counts while the test thread reads.
        std::atomic<int> seen{0};
        void release() {
            {
                // open changes under the mutex the hook waits with, so the change cannot slip in
                // between its check and its sleep.
                std::lock_guard lock(m);
                open = true;
            }
            cv.notify_all();
        }
        void onReceived(const RCMessage &, int, QObject *) override {
            std::unique_lock lock(m);
            // Waits on the flag and not on the bare signal, so a hook called after the release
            // passes straight through.
            cv.wait(lock, [this] { return open; });
            ++seen;
        }
    };
    Blocking hook;
    ChatService service;
    Recorder rec;
    auto client = service.makeClient();
    registerRaw(*client);
    struct Release { // lets the client's queue finish before the client goes, even after a failure

        Blocking &hook;
        // Declared after the client and so destroyed before it, also when a failed ASSERT leaves
        // the test early. A second release changes nothing.
        ~Release() { hook.release(); }
    } release{hook};
    client->setReceiveMessageDelegate(&hook, nullptr);
    ASSERT_TRUE(service.connect(*client, "1001", rec));
    ASSERT_TRUE(service.join(*client, "room-1", rec));

    // The hook is already stuck on the relay's join notice when the flood starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->waitingMessageCount() == 1; }, 5000));
    // 1500 more lines than the queue may hold, so it overflows whatever the limit is set to.
    const int flood = RCIMClient::kMaxWaitingMessages + 1500;
    const QJsonObject answer = postJson(service.server.baseUrl() + "/sandbox/chat/flood",
                                        {{"room_id", "room-1"}, {"count", flood}, {"rate", 0}});
    EXPECT_EQ(answer.value("error").toInt(-1), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->droppedMessageCount() > 0; }, 10000));
    // Waits until all lines are accounted for while the hook is still stuck. With the join notice,
    // flood + 1 messages arrive, which is the limit plus 1501. The queue keeps the limit, so the
    // drop counter has to reach 1501. Releasing earlier would free room in the queue and change
    // that number.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return int(client->droppedMessageCount()) + RCIMClient::kMaxWaitingMessages >= flood + 1; },
        10000));
    hook.release();
    client->waitUntilIdle();
    // The message the hook was stuck on counts against the limit too, so the hook sees exactly
    // that many.
    EXPECT_EQ(hook.seen.load(), RCIMClient::kMaxWaitingMessages);
    EXPECT_EQ(hook.seen.load() + int(client->droppedMessageCount()), flood + 1);
    client->setReceiveMessageDelegate(nullptr, nullptr);
}

TEST(ImClient, TheTokenRouteSpeaksForTheCallerAndTheTestControlsReachTheRoom) {
    ChatService service;
    const QString base = service.server.baseUrl();
    SandboxSessions &sessions = SandboxSessions::of(service.server);
    const SandboxSessions::User *sample = sessions.userByMobile(SandboxSessions::kSampleMobile);
    ASSERT_TRUE(sample);
    const QByteArray sampleId = sample->id.toUtf8();
    const QByteArray session = sessions.issueToken(sample->id).toUtf8();
    // The caller is named in the headers and the body holds only a room, so the user id in the
    // answer has to come from the session.
    const QJsonObject mine = postJson(base + "/live/chat/token", {{"room_id", "7"}},
                                      {{"acc_id", sampleId}, {"token", session}, {"X-ZORV-TOKEN", session}});
    // The default of -1 keeps a missing or unreadable answer from passing as error 0.
    ASSERT_EQ(mine.value("error").toInt(-1), 0);
    EXPECT_EQ(mine.value("data").toObject().value("userId").toString(), sample->id);

    // A claimed id without its session token is a lost session, not an identity.
    EXPECT_EQ(postJson(base + "/live/chat/token", {{"room_id", "7"}}, {{"acc_id", sampleId}})
                  .value("error")
                  .toInt(),
              SandboxSessions::kSessionInvalid);
    // A visitor is its device: one id (and so one name) at every call, also from another
    // stand-in (a restarted one); another device is another visitor.
    const auto visitorOf = [](const QString &base, const QByteArray &device) {
        // These headers are set after postJson's own device headers and replace them, so the
        // service sees the given device. A missing field anywhere in the answer yields an empty
        // string, which the prefix check below would catch.
        return postJson(base + "/live/chat/token", {{"room_id", "7"}},
                        {{"dev_id", device}, {"X-ZORV-DEV", device}})
            .value("data")
            .toObject()
            .value("userId")
            .toString();
    };
    const QString visitorId = visitorOf(base, "device-1");
    EXPECT_TRUE(visitorId.startsWith("visitor_"));
    EXPECT_EQ(visitorOf(base, "device-1"), visitorId);
    EXPECT_NE(visitorOf(base, "device-2"), visitorId);
    {
        ChatService restarted;
        EXPECT_EQ(visitorOf(restarted.server.baseUrl(), "device-1"), visitorId);
    }

    Recorder rec;
    auto client = service.makeClient();
    registerRaw(*client);
    client->setReceiveMessageDelegate(&rec, nullptr);
    // Uses the token from the route and not one issued directly by the relay, which shows that the
    // relay accepts it for the same user.
    client->connectWithToken(mine.value("data").toObject().value("token").toString(), rec.connected(),
                             rec.failed(), rec.tokenIncorrect());
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.whats(), QStringList{"success:" + sample->id});
    ASSERT_TRUE(service.join(*client, "room-7", rec));
    ASSERT_TRUE(rec.waitForLines(1)); // the relay's own join notice (item 200) about us

    // Without a user id there is nobody to silence, so the control answers with an error.
    EXPECT_EQ(postJson(base + "/sandbox/chat/silence", {{"room_id", "room-7"}}).value("error").toInt(0),
              10001);
    postJson(base + "/sandbox/chat/silence", {{"room_id", "room-7"}, {"user_id", sample->id}, {"time", 300}});
    postJson(base + "/sandbox/chat/system",
             {{"room_id", "room-7"}, {"body", QJsonObject{{"content", "公告"}, {"item_id", "2"}}}});
    // Three lines: the join notice, the notice about the silence (item 201) and the posted system
    // line (item 2). The first was awaited before the controls were called, which fixes the order
    // checked below.
    ASSERT_TRUE(rec.waitForLines(3));
    const auto lines = rec.lines();
    const auto item = [&](int i) {
        return QJsonDocument::fromJson(bodyOf(lines[i].message)).object().value("item_id").toString();
    };
    EXPECT_EQ(item(0), "200");
    EXPECT_EQ(item(1), "201");
    EXPECT_EQ(item(2), "2");
    for (const auto &line : lines)
        EXPECT_TRUE(line.message.senderUserId.isEmpty()); // the service's own lines carry no user stamp
    EXPECT_TRUE(service.relay->isSilenced("room-7", sample->id));

    postJson(base + "/sandbox/chat/blacklist", {{"room_id", "room-7"}, {"user_id", sample->id}});
    // Checked straight after the call returns, so the member must already be out of the room when
    // the control answers.
    EXPECT_EQ(service.relay->memberCount("room-7"), 0);
    const int before = int(rec.entries().size());
    client->joinChatRoom("room-7", -1, rec.done("joined"), rec.failed());
    ASSERT_TRUE(rec.waitFor(before + 1));
    // The only new entry is the refusal, so the ban also stops a later join and not just the
    // current stay.
    EXPECT_EQ(rec.whats().mid(before), QStringList{QStringLiteral("error:%1").arg(KICKED_FROM_CHATROOM)});
    client->setReceiveMessageDelegate(nullptr, nullptr);
}

namespace {

// Resident memory of this process, in KiB (0 where /proc is missing).
qint64 residentKiB() {
    // Takes the first number of the matching line: "VmRSS:   5120 kB" gives 5120. The value is
    // only printed, so a platform without this file still runs the test.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A relay that accepts the connect, then sends pings as fast as the line takes them and never
// reads another byte: every pong the client owes it stays unsent.
class PingingRelay : public QObject {
public:
    PingingRelay() {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            peer = server.nextPendingConnection();
            peer->setParent(this);
            connect(peer, &QTcpSocket::readyRead, this, [this] { onRead(); });
        });
        // With an interval of 0 the timer fires on every pass of the event loop, so the pings flow
        // only while the test thread waits in qWaitFor.
        flood.setInterval(0);
        connect(&flood, &QTimer::timeout, this, [this] {
            // Ends the flood once the client has dropped the connection, or at the cap if it never
            // does.
            if (!peer || peer->state() != QAbstractSocket::ConnectedState || pings >= kMaxPings) {
                flood.stop();
                return;
            }
            // Also bounds this side's own buffer. The relay lives in the measured process, so
            // unsent pings would otherwise blur the memory figures.
            if (peer->bytesToWrite() > 256 * 1024)
                return; // the client reads our pings; only its answers back up
            // Each frame is two bytes, a final ping with an empty payload, so a burst is 32 KiB.
            // The explicit length is needed because the second byte is zero.
            static const QByteArray burst = QByteArray("\x89\x00", 2).repeated(16384);
            peer->write(burst);
            pings += 16384;
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())); }

    // A masked pong without payload takes 6 bytes, so a client that kept them all would hold about
    // 48 MB by the time the cap is reached.
    static constexpr qint64 kMaxPings = 8'000'000;
    qint64 pings = 0;

private:
    void onRead() {
        // TCP may split the request anywhere, so the bytes are collected until the blank line has
        // come.
        buffer += peer->readAll();
        if (!handshakeDone) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray request = buffer.left(end);
            // Removes the request with its blank line of four bytes and keeps what follows, in
            // case the connect frame came in the same read.
            buffer.remove(0, end + 4);
            QByteArray key;
            for (const QByteArray &line : request.split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:"))
                    key = line.mid(18).trimmed();
            // The WebSocket standard's proof of the handshake: the key joined with a fixed id,
            // hashed with SHA-1 and written in Base64. A client refuses the upgrade if it does not
            // match.
            const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                               QCryptographicHash::Sha1)
                                          .toBase64();
            peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: " +
                        accept + "\r\n\r\n");
            handshakeDone = true;
        }
        if (buffer.isEmpty())
            return; // the connect frame has not come yet
        // The connect frame came: accept it, then stop reading for good.
        const QByteArray connected = R"({"op":"connected","userId":"u1"})";
        // A final binary frame from the server, unmasked. The single length byte is enough only
        // for payloads below 126 bytes; this one has 32.
        peer->write(QByteArray("\x82", 1) + char(connected.size()) + connected);
        // From here on onRead() is no longer called, so nothing empties the socket's buffer.
        peer->disconnect(this);
        // Makes Qt stop fetching bytes from the system once one is buffered. The system's own
        // buffers then fill up and the client's pongs can no longer leave.
        peer->setReadBufferSize(1);
        flood.start();
    }

    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray buffer;
    bool handshakeDone = false;
    QTimer flood;
};

} // namespace

TEST(ImClient, ARelayThatPingsAndNeverReadsIsDroppedBeforeItsPongsPileUp) {
    PingingRelay relay;
    Recorder rec;
    RCIMClient client;
    client.setConnectionStatusDelegate(&rec);
    client.initWithAppKey(kAppKey);
    client.setServerUrl(relay.url());
    const qint64 before_kib = residentKiB();
    client.connectWithToken("t", rec.connected(), rec.failed(), rec.tokenIncorrect());
    // The connect has to succeed first, so that the loss seen below is the end of a working
    // connection and not a failed start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.whats().contains(QStringLiteral("success:u1")); }, 5000));
    const QString lost = QStringLiteral("status:%1").arg(ConnectionStatus_NETWORK_UNAVAILABLE);
    // Generous limit, as the sockets' system buffers have to fill before the client's answers back
    // up. The wait ends as soon as the loss is reported.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec.whats().contains(lost); }, 60000))
        << relay.pings << " pings and still connected";
    std::printf("pinging relay: dropped after %lld pings; resident memory %lld -> %lld KiB\n",
                static_cast<long long>(relay.pings), static_cast<long long>(before_kib),
                static_cast<long long>(residentKiB()));
    client.setConnectionStatusDelegate(nullptr);
}
