#include "NetworkWait.h"
#include "tests/room/RoomFixture.h"

#include "TestHttpServer.h"
#include "app/im/ZVCustomMessageModel.h"
#include "interaction/gift/ZVGiftDataManager.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/im/RCTextMessage.h"
#include "room/LivingRoomChatLoader.h"
#include "sandbox/SandboxRequestLog.h"

using namespace roomtest;

namespace {

const QString kConnecting = QStringLiteral("弹幕连接中...");
const QString kJoinError = QStringLiteral("加入直播间出错了,正在尝试重连...");
const QString kTooFast = QStringLiteral("发送消息的频率太快了");

// A line as it arrives from the relay: decoded from its body, with the relay's sender stamp.
RCMessage arrivingLine(const QJsonObject &body, const QString &senderId = QStringLiteral("20050"),
                       const QString &chatroom = QStringLiteral("chat10001")) {
    auto content = std::make_shared<RCRichMessage>();
    content->decodeWithData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!senderId.isEmpty()) {
        if (!content->senderUserInfo())
            content->setSenderUserInfo(std::make_shared<RCUserInfo>());
        content->senderUserInfo()->userId = senderId;
    }
    RCMessage message;
    message.targetId = chatroom;
    message.objectName = RCRichMessage::getObjectName();
    message.senderUserId = senderId;
    message.content = content;
    return message;
}

} // namespace

// Room information: the answer of every kind of room, what the pool and the record show.
TEST_F(RoomFixture, RoomInformationLoadsInOrderOrFailsWithTheServiceMessage) {
    int notifications = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    LivingRoomViewModel::kDidFetchRoomInfoNotification,
                                                    [&](const Notification &) { ++notifications; });
    struct Row {
        QString roomId;
        qint64 errorCode; // 0: loads
        QString text;     // the error's description, or the first pool line
    } rows[] = {
        {"", -1, LivingRoomViewModel::kRoomMissingText},
        {"10011", 121001, "房间已关闭"},
        {"99999", 121002, "房间不存在"},
        {"10001", 0, "欢迎加入凌霜的直播间"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.roomId.toStdString());
        model().reset();
        model().setRoomID(row.roomId);
        notifications = 0;
        Outcome outcome;
        model().getRoomInfo(outcome.completion());
        ASSERT_TRUE(outcome.wait());
        ASSERT_TRUE(model().messageArray().has_value()); // a fresh pool even when the room fails
        settlePool();
        if (row.errorCode != 0) {
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->code, row.errorCode);
            EXPECT_EQ(outcome.error->localizedDescription(), row.text);
            EXPECT_EQ(notifications, 0);
            EXPECT_FALSE(model().anchorModel());
            EXPECT_TRUE(poolTexts().isEmpty());
            continue;
        }
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_EQ(notifications, 1);
        ASSERT_TRUE(model().anchorModel());
        EXPECT_EQ(model().anchorModel()->chatroom_id(), "chat10001");
        EXPECT_EQ(poolTexts(), QStringList{row.text});
        // The gift list of this room was asked for on the way.
        EXPECT_TRUE(QTest::qWaitFor([] { return model().giftDataManager().giftList().size() == 8; }, 5000));
    }
}

// Replies that name no room, and replies of a room that was left before they came.
TEST_F(RoomFixture, RoomRepliesWithoutARoomFailAndStaleRepliesChangeNothing) {
    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(http.baseUrl()));
    const QByteArray roomA =
        R"({"error":0,"msg":"","data":{"jump_id":"1","chatroom_id":"chatA","nick_name":"甲"}})";
    const QByteArray roomB =
        R"({"error":0,"msg":"","data":{"jump_id":"2","chatroom_id":"chatB","nick_name":"乙"}})";
    http.setHandler([&](const zorvtest::TestHttpServer::Request &request) {
        zorvtest::TestHttpServer::Response response;
        const QJsonObject params = QJsonDocument::fromJson(request.body).object();
        const QString room = params.value("room_id").toString();
        if (request.path == "/api/room" && room == "empty")
            response.body = R"({"error":0,"msg":"","data":null})";
        else if (request.path == "/api/room" && room == "1")
            response = {200, roomA, "application/json", 300};
        else if (request.path == "/api/room")
            response.body = roomB;
        else if (request.path == "/live/room/enter")
            response = {200, R"({"error":0,"data":{"room_permission":{"role":"master"}}})",
                        "application/json", 300};
        else
            response.body = R"({"error":0,"data":{}})";
        return response;
    });

    // No room id: nothing is asked.
    Outcome none;
    model().setRoomID(QString());
    model().getRoomInfo(none.completion());
    ASSERT_EQ(none.calls, 1);
    EXPECT_EQ(none.error->domain, "localerror");
    EXPECT_TRUE(http.requests().isEmpty());

    // A success without a room is the missing-room error, with no notification or welcome.
    Outcome empty;
    model().setRoomID("empty");
    model().getRoomInfo(empty.completion());
    ASSERT_TRUE(empty.wait());
    ASSERT_TRUE(empty.error.has_value());
    EXPECT_EQ(empty.error->code, -1);
    EXPECT_EQ(empty.error->localizedDescription(), LivingRoomViewModel::kRoomMissingText);
    settlePool();
    EXPECT_TRUE(poolTexts().isEmpty());

    // Room 1 answers late, after the user went on to room 2.
    Outcome first;
    model().reset();
    model().setRoomID("1");
    model().getRoomInfo(first.completion());
    model().reset();
    Outcome second;
    model().setRoomID("2");
    model().getRoomInfo(second.completion());
    ASSERT_TRUE(second.wait());
    ASSERT_TRUE(zorvtest::repliesHandled());
    settlePool();
    EXPECT_EQ(first.calls, 0);
    ASSERT_TRUE(model().anchorModel());
    EXPECT_EQ(model().anchorModel()->chatroom_id(), "chatB");
    EXPECT_EQ(poolTexts(), QStringList{"欢迎加入乙的直播间"});

    // An entry reply of the room just left gives the next room no roles.
    Outcome enter;
    model().receiptEnterRoomService(enter.completion());
    model().reset();
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(enter.calls, 0);
    EXPECT_FALSE(model().roomAuthorityModel());
    EXPECT_FALSE(model().isRoomMaster());
}

// The pool keeps 171 lines at most, dropping the oldest 20 at a time, in arrival order; a
// line still on its way when the room is left never reaches the next room.
TEST_F(RoomFixture, PoolIsBoundedOrderedAndBelongsToOneRoomVisit) {
    QList<int> changes; // the counts handed to the chat list
    model().setMessageReceived([&](int added) { changes << added; });
    struct Row {
        int before;
        int after;
        QString first;
    } rows[] = {{170, 171, "0"}, {171, 152, "20"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.before);
        model().setRoomID(QString());
        model().getRoomInfo({}); // no room: a fresh empty pool all the same
        for (int i = 0; i < row.before; ++i)
            model().addToLocalPool(RCRichMessage::messageWithContent(QString::number(i)));
        settlePool();
        ASSERT_EQ(model().messageArray()->size(), row.before);
        // The lines that entered the pool in one pass are one change with their count.
        changes.clear();
        QCoreApplication::processEvents();
        EXPECT_EQ(changes, QList<int>{row.before});
        model().addToLocalPool(RCRichMessage::messageWithContent("new"));
        settlePool();
        EXPECT_EQ(model().messageArray()->size(), row.after);
        EXPECT_EQ(model().messageArray()->first()->content(), row.first);
        EXPECT_EQ(model().messageArray()->last()->content(), "new");
    }
    QCoreApplication::processEvents();
    changes.clear();
    model().addToLocalPool(RCRichMessage::messageWithContent("late"));
    model().reset();
    model().getRoomInfo({});
    settlePool();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model().messageArray()->isEmpty());
    EXPECT_TRUE(changes.isEmpty());
}

// What arrives in the room: kept, rewritten, dropped, fed to the barrage and the gift flash.
TEST_F(RoomFixture, IncomingLinesAreFilteredRewrittenAndFed) {
    const QString me = logInSampleUser();
    ASSERT_TRUE(loadRoom("10001"));
    settlePool();
    const int welcomeLines = int(model().messageArray()->size());
    QStringList barrage;
    QStringList flashes;
    model().setDanmuMessage([&](const LivingRoomViewModel::Line &line) { barrage << line->content(); });
    model().setFlashMessage([&](const LivingRoomViewModel::Line &line) { flashes << line->content(); });
    model().roomAuthorityManager().blockUserWithID("20077");

    auto gift = [](int animate) {
        const QJsonObject action{{"animate", animate}, {"gift", QJsonObject{{"id", 1}, {"name", "鲜花"}}}};
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"action", action}}).toJson(QJsonDocument::Compact));
    };
    struct Row {
        QJsonObject body;
        QString sender;
        QString chatroom;
        QString pooled; // null: dropped
    } rows[] = {
        {{{"content", "大家好"}, {"item_id", "199"}, {"user", QJsonObject{{"id", "1"}, {"name", "路人"}}}},
         "20050",
         "chat10001",
         "大家好"},
        {{{"content", "有名字"}, {"item_id", "99"}, {"user", QJsonObject{{"name", "路人"}}}},
         "20050",
         "chat10001",
         {}},
        {{{"content", "系统行"}, {"item_id", "99"}}, "", "chat10001", "系统行"},
        {{{"content", "%@ 看我 %1"}, {"item_id", "101"}}, "20050", "chat10001", "@凌霜 %@ 看我 %1"},
        {{{"content", "我来了"}, {"item_id", "200"}, {"extra", QString(R"({"userID":"%1"})").arg(me)}},
         "",
         "chat10001",
         {}},
        {{{"content", "他来了"}, {"item_id", "200"}, {"extra", R"({"userID":"20050"})"}},
         "",
         "chat10001",
         "他来了"},
        {{{"content", "飞花"}, {"item_id", "1001"}, {"extra", gift(1)}}, "", "chat10001", "飞花"},
        {{{"content", "静花"}, {"item_id", "1001"}, {"extra", gift(0)}}, "", "chat10001", "静花"},
        {{{"content", "别的房间"}, {"item_id", "199"}}, "20050", "chat10002", {}},
        {{{"content", "被屏蔽"}, {"item_id", "1001"}}, "20077", "chat10001", {}},
    };
    QStringList expected;
    for (const Row &row : rows) {
        model().onReceived(arrivingLine(row.body, row.sender, row.chatroom), 0, nullptr);
        if (!row.pooled.isNull())
            expected << row.pooled;
    }
    // Another content type is not a room line.
    RCMessage text;
    text.targetId = "chat10001";
    text.content = std::make_shared<RCTextMessage>();
    model().onReceived(text, 0, nullptr);
    settlePool();

    EXPECT_EQ(poolTexts().mid(welcomeLines), expected);
    EXPECT_EQ(barrage, (QStringList{"大家好", "@凌霜 %@ 看我 %1", "飞花", "静花"}));
    EXPECT_EQ(flashes, QStringList{"飞花"});
}

// Connecting and joining over the relay; a line typed in another client reaches the pool.
TEST_F(RoomFixture, JoinsTheChatRoomAndPoolsTheRoomsLines) {
    ASSERT_TRUE(loadRoom("10001"));
    ASSERT_TRUE(joinChat());
    // The room's own status lines, in order (the relay's notice of the join may come between).
    auto statusLines = [] {
        QStringList texts;
        for (const auto &line : *model().messageArray())
            if (line->itemID() == "-1")
                texts << line->content();
        return texts;
    };
    ASSERT_TRUE(poolUntil([&] { return statusLines().size() >= 3; }));
    EXPECT_EQ(statusLines(), (QStringList{"欢迎加入凌霜的直播间", kConnecting, "弹幕连接成功"}));

    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "20050", otherRec));
    ASSERT_TRUE(service.join(*other, "chat10001", otherRec));
    other->registerMessageType<RCRichMessage>();
    other->setReceiveMessageDelegate(&otherRec, nullptr);
    auto line = RCRichMessage::messageWithContent("主播好");
    line->setItemID("199");
    other->sendMessage(ConversationType_CHATROOM, "chat10001", line, {}, {}, otherRec.sent(),
                       otherRec.sendFailed());
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("主播好"); }));
    EXPECT_EQ(model().messageArray()->last()->senderUserInfo()->userId, "20050");

    // Leaving quits the chat room: the relay no longer counts this client in it.
    model().reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
}

// One send every 2.0 s on the wall clock; refused and empty attempts move the mark too.
TEST_F(RoomFixture, SendingIsLimitedToOneAttemptEveryTwoSeconds) {
    logInSampleUser();
    ASSERT_TRUE(loadRoom("10001"));
    ASSERT_TRUE(joinChat());
    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "20050", otherRec));
    ASSERT_TRUE(service.join(*other, "chat10001", otherRec));
    other->registerMessageType<RCRichMessage>();
    other->setReceiveMessageDelegate(&otherRec, nullptr);

    auto composed = [](const QString &text, bool atAnchor = false, qint64 colour = 0) {
        ZVCustomMessageModel message;
        message.setCotnent(text);
        message.setIsAtAnchor(atAnchor);
        message.mapColorWithStyle(colour);
        return message;
    };
    struct Row {
        double wait; // seconds since the previous attempt
        QString text;
        bool tooFast;
        bool goes;
    } rows[] = {
        {0, "第一句", false, true}, {1.9, "太快", true, false},         {0.5, "还是太快", true, false},
        {2.0, "", false, false},    {0.1, "空行也算一次", true, false}, {2.0, "第二句", false, true},
    };
    int sent = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        clock->advance(row.wait);
        const int toastsBefore = toastCount(kTooFast);
        model().sendCustomMessage(composed(row.text));
        EXPECT_EQ(toastCount(kTooFast) > toastsBefore, row.tooFast);
        if (row.goes)
            ++sent;
        ASSERT_TRUE(otherRec.waitForUserLines(sent));
    }

    // Addressed to the anchor, coloured: item 101 on the wire, "@nick text" in the own pool.
    clock->advance(2.0);
    model().sendCustomMessage(composed("看这里", true, 1));
    ASSERT_TRUE(otherRec.waitForUserLines(sent + 1));
    EXPECT_EQ(otherRec.userLineCount(), sent + 1) << "a refused line went all the same";
    const auto wire = std::dynamic_pointer_cast<RCRichMessage>(otherRec.userLines().back().message.content);
    EXPECT_EQ(wire->itemID(), "101");
    const QJsonObject extra = QJsonDocument::fromJson(wire->extra().toUtf8()).object();
    EXPECT_EQ(extra, (QJsonObject{{"textColor", "ff0000"}, {"atAnchor", true}}));
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("@凌霜 看这里"); }));
}

// What becomes of a sent line reaches its own sender through the send's blocks: taken (pooled), a
// silenced user's (neither block: "你已被禁言"), the chat away (not sent at once) and a link that
// answers nothing while the chat looks connected (not sent once the send's limit is out). A line
// not sent shows the one toast "消息发送失败，请稍后重试".
TEST_F(RoomFixture, ALinesOutcomeReachesItsSenderThroughTheSendsOwnBlocks) {
    const QString me = logInSampleUser();
    ASSERT_TRUE(loadRoom("10001"));
    ASSERT_TRUE(joinChat());
    struct Heard {
        int sent = 0, notSent = 0;
    };
    const auto send = [&](const QString &text, Heard &heard) {
        clock->advance(LivingRoomViewModel::kSendIntervalSeconds);
        qDeleteAll(TipManager::bars()); // each case counts its own toasts
        ZVCustomMessageModel line;
        line.setCotnent(text);
        model().sendCustomMessage(
            line, [&heard] { ++heard.sent; }, [&heard] { ++heard.notSent; });
    };
    const auto settled = [](const Heard &heard) { return heard.sent + heard.notSent > 0; };

    Heard taken;
    send("听得到吗", taken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(taken); }, 5000));
    EXPECT_EQ(taken.sent, 1);
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("听得到吗"); }));

    Heard silenced;
    service.relay->setSilenced("chat10001", me, true, 0, true);
    send("禁言中", silenced);
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("你已被禁言"); }));
    EXPECT_FALSE(settled(silenced));
    EXPECT_EQ(toastCount(LivingRoomViewModel::kNotSentText), 0);
    service.relay->setSilenced("chat10001", me, false, 0, true);

    // The relay keeps the connection and answers nothing: not sent once the send's limit is out,
    // and not before.
    Heard unanswered;
    service.relay->setUnanswering(true);
    send("有人吗", unanswered);
    client.waitUntilIdle(); // the send is out, its limit running from now
    QCoreApplication::processEvents();
    clock->advance(RCIMClient::kSendAnswerTimeoutSeconds - 0.5);
    QTest::qWait(50);
    EXPECT_FALSE(settled(unanswered));
    clock->advance(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(unanswered); }, 5000));
    EXPECT_EQ(unanswered.notSent, 1);
    EXPECT_EQ(toastCount(LivingRoomViewModel::kNotSentText), 1);
    service.relay->setUnanswering(false);

    // The chat away: not sent at once, without the clock moving on.
    Heard away;
    service.relay->disconnectUser(me);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client.connectionStatus() != ConnectionStatus_Connected; }, 5000));
    send("断线中", away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(away); }, 5000));
    EXPECT_EQ(away.notSent, 1);
    EXPECT_EQ(toastCount(LivingRoomViewModel::kNotSentText), 1);

    settlePool();
    for (const Heard *heard : {&taken, &unanswered, &away})
        EXPECT_EQ(heard->sent + heard->notSent, 1) << "one outcome a line";
    EXPECT_FALSE(poolTexts().contains("有人吗"));
    EXPECT_FALSE(poolTexts().contains("断线中"));
}

// Failed connects are tried again in the chat's rhythm of the connections' table, the chat list
// telling the outage once, not each try; leaving cancels the pending try.
TEST_F(RoomFixture, ChatRetriesInTheChatsRhythmUntilLeft) {
    ASSERT_TRUE(loadRoom("10001"));
    settlePool();
    client.setServerUrl(QUrl("ws://127.0.0.1:1/")); // nothing listens there
    LivingRoomChatLoader loader;
    int joined = 0;
    loader.setOnJoined([&] { ++joined; });
    loader.loadChatRoomData();

    auto lines = [](const QString &text) { return int(poolTexts().count(text)); };
    auto waitRetries = [&](qint64 count) {
        return QTest::qWaitFor([&] { return loader.retryInitChatRoomCount() == count; }, 5000);
    };
    ASSERT_TRUE(waitRetries(2));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const double delay = connection_rhythms::of(Connection::Chat).spacing(attempt);
        SCOPED_TRACE(delay);
        const qint64 count = loader.retryInitChatRoomCount();
        clock->advance(delay - 0.1);
        QTest::qWait(20);
        EXPECT_EQ(loader.retryInitChatRoomCount(), count); // not yet
        clock->advance(0.1);
        ASSERT_TRUE(waitRetries(count + 1));
    }
    settlePool();
    // Six tries, one outage: the list says it once.
    EXPECT_EQ(lines(kConnecting), 1);
    EXPECT_EQ(lines(kJoinError), 1);
    EXPECT_TRUE(loader.rhythm().isPending());

    loader.quit();
    EXPECT_FALSE(loader.rhythm().isPending());
    clock->advance(60);
    QTest::qWait(20);
    EXPECT_EQ(loader.retryInitChatRoomCount(), 7);
    EXPECT_EQ(joined, 0);
}

// A joined room whose connection drops says so at once and, at the retry's turn, connects and
// joins again: lines flow again. Nothing of the drop reaches a room already left.
TEST_F(RoomFixture, AJoinedRoomWhoseConnectionDropsSaysSoAndJoinsAgain) {
    ASSERT_TRUE(loadRoom("10001"));
    LivingRoomChatLoader loader;
    int joined = 0;
    loader.setOnJoined([&] { ++joined; });
    loader.loadChatRoomData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return joined == 1; }, 5000));
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("弹幕连接成功"); }));
    const auto me = client.currentUserInfo();
    ASSERT_TRUE(me.has_value());

    service.relay->disconnectUser(me->userId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.rhythm().isPending(); }, 5000));
    settlePool();
    EXPECT_EQ(poolTexts().last(), kJoinError);
    EXPECT_EQ(loader.retryInitChatRoomCount(), 2);
    clock->advance(connection_rhythms::of(Connection::Chat).spacing(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return joined == 2; }, 5000));
    EXPECT_EQ(service.relay->memberCount("chat10001"), 1);
    ASSERT_TRUE(poolUntil([] {
        const QStringList texts = poolTexts();
        return texts.mid(texts.lastIndexOf(kJoinError)).contains("弹幕连接成功");
    }));
    EXPECT_EQ(poolTexts().count(kJoinError), 1) << "one drop, one line";
    EXPECT_EQ(poolTexts().count(kConnecting), 1) << "said as the room's chat first connected";

    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "20050", otherRec));
    ASSERT_TRUE(service.join(*other, "chat10001", otherRec));
    other->registerMessageType<RCRichMessage>();
    auto line = RCRichMessage::messageWithContent("又连上了");
    line->setItemID("199");
    other->sendMessage(ConversationType_CHATROOM, "chat10001", line, {}, {}, otherRec.sent(),
                       otherRec.sendFailed());
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("又连上了"); }));

    // The room screen has left when the connection drops: nothing tries again.
    loader.quit();
    service.relay->disconnectUser(client.currentUserInfo()->userId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
    // The client has heard of the drop and told its listeners on the main thread.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client.connectionStatus() != ConnectionStatus_Connected; }, 5000));
    QCoreApplication::processEvents();
    const qint64 tries = loader.retryInitChatRoomCount();
    clock->advance(60); // a try the drop had set going would have begun meanwhile
    EXPECT_FALSE(loader.rhythm().isPending());
    EXPECT_FALSE(loader.rhythm().isInFlight());
    EXPECT_EQ(loader.retryInitChatRoomCount(), tries);
    EXPECT_EQ(service.server.requestLog().count("/live/chat/token"), 2);
    EXPECT_EQ(joined, 2);
}
