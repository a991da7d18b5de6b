#include "tests/room/RoomFixture.h"

#include "NetworkWait.h"
#include "TestHttpServer.h"
#include "app/net/ZVJSONMapper.h"
#include "interaction/gift/ZVGiftDataManager.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "room/ChatRoomAuthorityManager.h"
#include "room/RoomAuthorityModel.h"
#include "usercentre/ZVShareModel.h"

using namespace roomtest;

namespace {

std::shared_ptr<RCRichMessage> lineFrom(const QString &senderId) {
    auto line = RCRichMessage::messageWithContent("一句话");
    line->setItemID("199");
    if (!senderId.isNull())
        line->setSenderUserInfo(std::make_shared<RCUserInfo>(RCUserInfo{senderId, "路人", {}}));
    return line;
}

std::shared_ptr<UserItem> currentUser() {
    return UserViewModel::sharedInstance().curUserAll()->user();
}

} // namespace

TEST(RoomAuthorityTest, RolesAndIdsMatchOnlyWhatIsThere) {
    const auto authority = ZVJSONMapper::modelWithJSON<RoomAuthorityModel>(QJsonObject{
        {"manager_list", QJsonArray{QJsonObject{{"user_id", 30001}}, QJsonObject{}}},
        {"master", QJsonObject{{"id", "20001"}}},
        {"room_permission", QJsonObject{{"role", "Manager"}}},
        {"watching_reward_status", QJsonObject{{"enable", true}}},
    });
    ASSERT_TRUE(authority);
    struct Row {
        QString uid;
        bool master;
        bool manager;
    } rows[] = {
        {"20001", true, false}, {"30001", false, true},    {"30001abc", false, false},
        {"0", false, false},    {QString(), false, false}, {"", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.uid.toStdString());
        EXPECT_EQ(authority->isMasterWithUID(row.uid), row.master);
        EXPECT_EQ(authority->isManagerWithUID(row.uid), row.manager);
    }
    EXPECT_FALSE(authority->room_permission()->isRootRole()); // letter case counts
    EXPECT_TRUE(authority->watching_reward_status().isObject());

    // A record without a master matches no id, not even an absent one.
    const auto masterless =
        ZVJSONMapper::modelWithJSON<RoomAuthorityModel>(QJsonObject{{"master", QJsonObject{}}});
    EXPECT_FALSE(masterless->isMasterWithUID(QString()));
    EXPECT_FALSE(masterless->isMasterWithUID("20001"));

    ChatRoomAuthorityManager blocks;
    blocks.blockUserWithID("7");
    blocks.blockUserWithID(QString());
    EXPECT_TRUE(blocks.isBlockUserWithID("7"));
    EXPECT_FALSE(blocks.isBlockUserWithID(QString()));
    blocks.cancleBlockUserWithID("7");
    EXPECT_TRUE(blocks.userBlockList().isEmpty());
}

// The sample user manages 10005 and 10002 and is a viewer elsewhere; the stand-in
// lets only the first two silence or blacklist, and the room hears the notice.
TEST_F(RoomFixture, RolesComeFromTheEntryAndModerationIsCheckedByTheService) {
    logInSampleUser();
    struct Row {
        QString room;
        bool root;
        bool silenced;
        bool reward;
    } rows[] = {{"10005", true, true, false}, {"10002", true, true, true}, {"10001", false, false, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.room.toStdString());
        ASSERT_TRUE(loadRoom(row.room));
        Outcome entered;
        model().receiptEnterRoomService(entered.completion());
        ASSERT_TRUE(entered.wait());
        EXPECT_FALSE(entered.error.has_value());
        EXPECT_EQ(model().isRoomMaster(), row.root);
        EXPECT_EQ(model().roomAuthorityModel()->watching_reward_status().toObject().value("enable").toBool(),
                  row.reward);

        const QString chatroom = model().anchorModel()->chatroom_id();
        model().handleUerAuthorityActcionByMessage(*lineFrom("20050"), 1, {{"time", 3600}});
        model().handleUerAuthorityActcionByMessage(*lineFrom(QString()), 1, {{"time", 3600}});
        model().handleUerAuthorityActcionByMessage(*lineFrom("20051"), 2, {});
        ASSERT_TRUE(zorvtest::repliesHandled());
        EXPECT_EQ(service.relay->isSilenced(chatroom, "20050"), row.silenced);
        model().handleUerAuthorityActcionByMessage(*lineFrom("20050"), 3, {});
        ASSERT_TRUE(zorvtest::repliesHandled());
        EXPECT_FALSE(service.relay->isSilenced(chatroom, "20050"));

        // Blocks and roles last one visit.
        model().roomAuthorityManager().blockUserWithID("20050");
        model().reset();
        EXPECT_FALSE(model().roomAuthorityModel());
        EXPECT_FALSE(model().isRoomMaster());
        EXPECT_FALSE(model().roomAuthorityManager().isBlockUserWithID("20050"));
    }
}

// Each room's own list; a room whose fetch fails shows no gifts rather than another room's.
TEST_F(RoomFixture, GiftListsServeOnlyTheirOwnRoom) {
    ZVGiftDataManager &gifts = model().giftDataManager();
    auto fetched = [&](const QString &room) {
        bool answered = false;
        gifts.requestGiftsWithRoomID(room, [&](const QJsonObject &) { answered = true; });
        // A failed fetch answers nothing: give it time to come back all the same.
        if (!QTest::qWaitFor([&] { return answered; }, 1000))
            QTest::qWait(10);
        return int(gifts.giftList().size());
    };
    struct Row {
        QString room;
        int count;
    } rows[] = {{"10001", 8}, {"10002", 9}, {"10003", 16}, {"10004", 0}, {"10001", 8}, {"99999", 0}};
    for (const Row &row : rows)
        EXPECT_EQ(fetched(row.room), row.count) << row.room.toStdString();

    // Both price types, a gift at exactly the sample user's cash, one of a type nobody can pay.
    fetched("10003");
    QSet<QString> types;
    for (const auto &gift : gifts.giftList())
        types << gift->price_type();
    EXPECT_EQ(types, (QSet<QString>{"coin", "cash", "diamond"}));
    EXPECT_TRUE(gifts.giftList()[0]->pic().startsWith(service.server.baseUrl()));

    // The panel's view of the list: selection marks cleared, or the failed block.
    gifts.giftList()[0]->setDidSelected(true);
    int served = 0;
    gifts.fetchGiftListSuccessed([&](const ZVGiftDataManager::Gifts &list) { served = int(list.size()); },
                                 {});
    EXPECT_EQ(served, 16);
    EXPECT_FALSE(gifts.giftList()[0]->didSelected());

    // A reply for a room no longer asked for is dropped.
    gifts.requestGiftsWithRoomID("10003");
    gifts.requestGiftsWithRoomID("10002");
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(gifts.giftList().size(), 9);
    EXPECT_EQ(gifts.roomID(), "10002");

    UserItem user;
    user.setCoin(10);
    GiftModel gift;
    struct Pay {
        qint64 price;
        QString type;
        bool payable;
    } pays[] = {{10, "coin", true},
                {11, "coin", false},
                {-5, "coin", false},
                {0, "cash", true},
                {1, "diamond", false}};
    for (const Pay &pay : pays) {
        gift.setPrice(pay.price);
        gift.setPrice_type(pay.type);
        EXPECT_EQ(ZVGiftDataManager::isPayable(gift, user), pay.payable)
            << pay.price << pay.type.toStdString();
    }
}

// The service debits once per gift; a refused send gives the local debit back.
TEST_F(RoomFixture, SendingAGiftDebitsOnceAndAFailureRestoresTheBalance) {
    const QString me = logInSampleUser();
    ASSERT_TRUE(loadRoom("10001"));
    ASSERT_TRUE(QTest::qWaitFor([] { return model().giftDataManager().giftList().size() == 8; }, 5000));
    ASSERT_TRUE(joinChat());
    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "20050", otherRec));
    ASSERT_TRUE(service.join(*other, "chat10001", otherRec));
    other->registerMessageType<RCRichMessage>();
    other->setReceiveMessageDelegate(&otherRec, nullptr);

    int flashes = 0;
    model().setFlashMessage([&](const LivingRoomViewModel::Line &) { ++flashes; });
    SandboxSessions::User *stored = SandboxSessions::of(service.server).userById(me);
    struct Row {
        qint64 giftId;
        bool ok;
        qint64 coin;
        qint64 cash;
    } rows[] = {
        {5, true, 1150, 30},  // 50 coin
        {10, true, 1150, 0},  // 30 cash: all of it
        {10, false, 1150, 0}, // 30 cash again: short
        {8, false, 1150, 0},  // 1 cash: short
    };
    int giftLines = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.giftId);
        std::shared_ptr<GiftModel> gift;
        for (const auto &g : model().giftDataManager().giftList())
            if (g->giftID() == row.giftId)
                gift = g;
        ASSERT_TRUE(gift);
        Outcome sent;
        const auto anchor = model().anchorModel();
        model().giftDataManager().sendGift(*gift, anchor->acc_id(), anchor->jump_id(), sent.completion());
        ASSERT_TRUE(sent.wait());
        EXPECT_EQ(sent.error.has_value(), !row.ok);
        if (!row.ok) {
            EXPECT_EQ(sent.error->localizedDescription(), "余额不足");
        }
        EXPECT_EQ(stored->coin, row.coin);
        EXPECT_EQ(stored->cash, row.cash);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return currentUser()->coin() == row.coin && currentUser()->cash() == row.cash; }, 5000));
        if (row.ok)
            ++giftLines;
    }
    // The room saw the sent gifts, with the sender's public fields only.
    auto giftActions = [&] {
        QList<QJsonObject> actions;
        for (const auto &line : otherRec.lines()) {
            const auto rich = std::dynamic_pointer_cast<RCRichMessage>(line.message.content);
            if (rich && rich->itemID() == "1001")
                actions
                    << QJsonDocument::fromJson(rich->extra().toUtf8()).object().value("action").toObject();
        }
        return actions;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return giftActions().size() >= giftLines; }, 5000));
    const QList<QJsonObject> actions = giftActions();
    const int seen = int(actions.size());
    for (const QJsonObject &action : actions) {
        const QJsonObject from = action.value("from_user").toObject();
        EXPECT_EQ(from.value("nick_name").toString(), "小柚子");
        EXPECT_FALSE(from.contains("coin"));
        EXPECT_FALSE(from.contains("cash"));
    }
    EXPECT_EQ(seen, giftLines);
    // Both flash (kinds 1 and 2) here too, by way of the room's own gift lines.
    EXPECT_TRUE(poolUntil([&] { return flashes == giftLines; }));

    // Nobody logged in: the service refuses, and nothing is given back to anybody.
    UserViewModel::sharedInstance().setCurUserAll(nullptr);
    Outcome anonymous;
    model().sendGiftWithID(5, anonymous.completion());
    ASSERT_TRUE(anonymous.wait());
    ASSERT_TRUE(anonymous.error.has_value());
    EXPECT_EQ(anonymous.error->code, SandboxSessions::kSessionInvalid);
}

// Hot words of the room's game; a game without any keeps the last list; a reply of a room
// already left calls nothing.
TEST_F(RoomFixture, HotWordsFollowTheRoomsGame) {
    struct Row {
        QString room;
        int count;
    } rows[] = {{"10001", 40}, {"10002", 40}};
    for (const Row &row : rows) {
        ASSERT_TRUE(loadRoom(row.room));
        int calls = 0;
        LivingRoomViewModel::Hotwords words;
        model().fetchHotwordsCompletion([&](const LivingRoomViewModel::Hotwords &w) {
            ++calls;
            words = w;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
        EXPECT_EQ(words.size(), row.count) << row.room.toStdString();
    }
    int maxLength = 0;
    bool markup = false;
    for (const auto &word : model().hotwords()) {
        maxLength = std::max(maxLength, int(word->word().size()));
        markup = markup || word->word().contains("<");
    }
    EXPECT_EQ(maxLength, 60);
    EXPECT_TRUE(markup);

    int late = 0;
    model().fetchHotwordsCompletion([&](const LivingRoomViewModel::Hotwords &) { ++late; });
    model().reset();
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(late, 0);
}

TEST_F(RoomFixture, ShareInformationIsKeptForTheRoom) {
    ASSERT_TRUE(loadRoom("10003"));
    Outcome shared;
    model().fetchShareInfo("10003", shared.completion());
    ASSERT_TRUE(shared.wait());
    EXPECT_FALSE(shared.error.has_value());
    ASSERT_TRUE(model().shareModel());
    EXPECT_EQ(model().shareModel()->title(), "冲分之路");
    EXPECT_EQ(model().shareModel()->type(), "1");
}

// What each manager action asks of the service, and with which parameters.
TEST_F(RoomFixture, ManagerActionsSendTheirCallsWithTheirParameters) {
    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    http.answerAll({200, R"({"error":0,"msg":"","data":{"jump_id":"10001","chatroom_id":"chat10001"}})"});
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(http.baseUrl()));
    ASSERT_TRUE(loadRoom("10001"));
    // The room's information brings its gifts (and the hot words, where a chat keyboard's picker
    // exists): every reply handled before the actions are counted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto &request : http.requests())
                if (request.path == "/pay/payment/gifts")
                    return true;
            return false;
        },
        5000));
    ASSERT_TRUE(zorvtest::repliesHandled());
    struct Row {
        qint64 type;
        QVariantMap extra;
        QString path; // null: nothing sent
        QJsonObject params;
    } rows[] = {
        {1,
         {{"time", 300}},
         "/live/chat/silence",
         {{"room_id", "10001"}, {"user_id", "20050"}, {"time", 300}}},
        {1,
         {{"time", "86400"}},
         "/live/chat/silence",
         {{"room_id", "10001"}, {"user_id", "20050"}, {"time", 86400}}},
        {1, {}, "/live/chat/silence", {{"room_id", "10001"}, {"user_id", "20050"}}},
        {2, {}, "/member/blacklist/add", {{"room_id", "10001"}, {"user_id", "20050"}}},
        {3, {}, "/live/chat/silenceCancel", {{"room_id", "10001"}, {"user_id", "20050"}}},
        {4, {}, "/member/blacklist/remove", {{"room_id", "10001"}, {"user_id", "20050"}}},
        {5, {}, QString(), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        http.clearRequests();
        model().handleUerAuthorityActcionByMessage(*lineFrom("20050"), row.type, row.extra);
        if (row.path.isNull()) {
            ASSERT_TRUE(zorvtest::repliesHandled()); // a request sent would be answered by now
            EXPECT_TRUE(http.requests().isEmpty());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 1; }, 5000));
        EXPECT_EQ(http.requests()[0].path, row.path);
        EXPECT_EQ(QJsonDocument::fromJson(http.requests()[0].body).object(), row.params);
    }
    // A line without a sender is nobody to act on.
    http.clearRequests();
    model().handleUerAuthorityActcionByMessage(*lineFrom(QString()), 2, {});
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_TRUE(http.requests().isEmpty());

    // A gift the service took without saying more still answers.
    http.answerAll({200, R"({"error":0,"msg":""})"});
    Outcome gift;
    model().sendGiftWithID(5, gift.completion());
    ASSERT_TRUE(gift.wait());
    EXPECT_FALSE(gift.error.has_value());
}
