/*
 * Sends gifts and claims watching rewards against the service the fixture runs, and compares what
 * the request log holds, what coin the service stores and what coin the client shows. The
 * `/sandbox/...` controls set up faults, balances and reward schedules before a call; the test
 * then waits on an `Outcome` or `Claim` that the reply fills in. Several tables run on one login,
 * so a row may start from the balance or reward progress left by the row before it, and their
 * order matters.
 */
#include "GiftFixture.h"
#include "NetworkWait.h"

using namespace gifttest;

// What a send puts on the wire: no gift id 0, no absent master or room, always one gift.
TEST_F(GiftFixture, SendParametersLeaveOutWhatIsMissing) {
    logInSampleUser();
    struct Row {
        qint64 giftId;
        QString master;
        QString room;
        // Compared as a whole object, so an extra key fails as surely as a missing one. JSON
        // equality also minds the type: `gift_id` has to be a number, while `count` has to be the
        // string "1".
        QJsonObject expected;
    } rows[] = {
        {0, QString(), QString(), QJsonObject{{"count", "1"}}},
        {5, "20001", "10001",
         QJsonObject{{"gift_id", 5}, {"to_user_id", "20001"}, {"room_id", "10001"}, {"count", "1"}}},
        {7, QString(), "10002", QJsonObject{{"gift_id", 7}, {"room_id", "10002"}, {"count", "1"}}},
    };
    for (const Row &row : rows) {
        // Emptied for each row, so that the single entry expected below can only be this row's
        // send.
        service.server.requestLog().clear();
        Outcome sent;
        model().giftDataManager().sendGiftWithID(row.giftId, row.master, row.room, sent.completion());
        ASSERT_TRUE(sent.wait());
        const auto entries = service.server.requestLog().entries("/pay/payment/sendGift");
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].params, row.expected) << row.giftId;
    }
}

// The send debits at once; whatever becomes of it, the balance ends where the service says it
// is: a failure gives back exactly the debit, once, then fetches the user again.
TEST_F(GiftFixture, LocalDebitEndsAtTheServicesBalance) {
    const QString me = enterRoomWithGifts("10001", 8);
    ASSERT_FALSE(me.isEmpty());
    // The limit sits between the two slow rows: an answer after 300 ms still arrives, one after
    // 2000 ms counts as a failure. It also keeps the rows that get no answer short.
    ZVHTTPAPIManager::manager().setDeadlineMs(800);
    ZVHTTPAPIManager::manager().setTimeoutMs(800);
    struct Row {
        const char *what;
        QString faultPath; // "" none
        QJsonObject fault;
        // What the client is told and what the service did are separate facts. When the answer is
        // lost after the debit, both `fails` and `serviceDebits` are true.
        bool fails;
        bool serviceDebits;
    } rows[] = {
        {"accepted", "", {}, false, true},
        {"refused", "/sandbox/fault",
         QJsonObject{{"path", "/pay/payment/sendGift"},
                     {"kind", "envelope"},
                     {"code", 130009},
                     {"message", "服务繁忙"}},
         true, false},
        {"dropped before the debit", "/sandbox/fault",
         QJsonObject{{"path", "/pay/payment/sendGift"}, {"kind", "no-answer"}}, true, false},
        {"dropped after the debit", "/sandbox/gift/after",
         QJsonObject{{"path", "/pay/payment/sendGift"}, {"kind", "dropped"}}, true, true},
        {"slow after the debit", "/sandbox/gift/after",
         QJsonObject{{"path", "/pay/payment/sendGift"}, {"kind", "slow"}, {"ms", 300}}, false, true},
        {"too slow after the debit", "/sandbox/gift/after",
         QJsonObject{{"path", "/pay/payment/sendGift"}, {"kind", "slow"}, {"ms", 2000}}, true, true},
    };
    const auto gift = keptGift(5); // 50 coin
    ASSERT_TRUE(gift);
    // Balances carry over from row to row. Four of the six rows debit on the service, so a full
    // run costs the user 200 coin.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.faultPath.isEmpty()) {
            ASSERT_EQ(control(row.faultPath, row.fault).value("error").toInt(), 0);
        }
        const qint64 before = storedUser(me)->coin;
        // Client and service have to agree before the send, or the sums below would measure an
        // older difference.
        ASSERT_EQ(currentUser()->coin(), before);
        Outcome sent;
        qint64 atAnswer = -1; // before the fetch of the user has come back
        // The balance is read inside the completion, because the fetch that follows a failure may
        // already have changed it by the time `wait()` returns.
        sendAsThePanelsDo(*gift, [&](const std::optional<ZVError> &error) {
            atAnswer = currentUser()->coin();
            sent.completion()(error);
        });
        // Checked before waiting for the answer, so the debit has to come from the send itself and
        // not from the reply.
        EXPECT_EQ(currentUser()->coin(), before - 50);
        ASSERT_TRUE(sent.wait());
        EXPECT_EQ(sent.error.has_value(), row.fails);
        EXPECT_EQ(atAnswer, before - (row.fails ? 0 : 50));
        if (row.fails && std::string(row.what) == "refused") {
            EXPECT_EQ(sent.error->localizedDescription(), "服务繁忙");
        }
        // For "too slow after the debit" and a start of 1000, the client shows 950 on sending,
        // 1000 when the failure gives the debit back, and 950 again once the user is fetched.
        const qint64 truth = before - (row.serviceDebits ? 50 : 0);
        EXPECT_EQ(storedUser(me)->coin, truth);
        EXPECT_TRUE(QTest::qWaitFor([&] { return currentUser()->coin() == truth; }, 5000))
            << currentUser()->coin() << " against " << truth;
        // Replies are drained before the next row, since a late fetch could otherwise change the
        // balance that row takes as its start.
        EXPECT_TRUE(zorvtest::repliesHandled()); // a failure's fetch of the user too
        control("/sandbox/fault/clear");
    }
}

// A send that fails after the login changed gives the debit back to nobody: a new login's
// record already holds the service's balance, and nobody else's balance was debited.
TEST_F(GiftFixture, AFailureAfterTheLoginChangedGivesNothingBack) {
    ASSERT_FALSE(enterRoomWithGifts("10001", 8).isEmpty());
    // The fault below never answers, so the failure comes only when these limits run out. That
    // leaves the send pending while the login is changed.
    ZVHTTPAPIManager::manager().setDeadlineMs(800);
    ZVHTTPAPIManager::manager().setTimeoutMs(800);
    const auto gift = keptGift(5); // 50 coin
    ASSERT_TRUE(gift);
    // A hand-made login with a balance unlike the sender's: a debit wrongly given back to it would
    // show as 57 instead of 7.
    const auto someoneElse = [] {
        auto user = std::make_shared<UserItem>();
        user->setId("29999");
        user->setCoin(7);
        auto record = std::make_shared<UserAllItem>();
        record->setUser(user);
        UserViewModel::sharedInstance().setCurUserAll(record);
    };
    struct Row {
        const char *what;
        std::function<void()> change;
    } rows[] = {
        {"logged out", [] { UserViewModel::sharedInstance().setCurUserAll(nullptr); }},
        {"the same user logged in again", [this] { logInSampleUser(); }},
        {"another user logged in", someoneElse},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row needs the sample user back, as the one before may have left nobody or user
        // 29999 logged in.
        logInSampleUser();
        const qint64 before = currentUser()->coin();
        ASSERT_EQ(
            control("/sandbox/fault", QJsonObject{{"path", "/pay/payment/sendGift"}, {"kind", "no-answer"}})
                .value("error")
                .toInt(),
            0);
        Outcome sent;
        // Stays empty when nobody is logged in, which then equals the empty `asLoggedIn` of the
        // "logged out" row.
        std::optional<qint64> atAnswer; // the new login's balance as the failure arrives
        sendAsThePanelsDo(*gift, [&](const std::optional<ZVError> &error) {
            if (const auto login = UserViewModel::sharedInstance().curUserAll())
                atAnswer = login->user()->coin();
            sent.completion()(error);
        });
        EXPECT_EQ(currentUser()->coin(), before - 50);
        row.change();
        const auto login = UserViewModel::sharedInstance().curUserAll();
        // The coin is copied now, before the failure arrives. Reading it from the shared record
        // afterwards would compare a wrongly changed balance with itself.
        const std::optional<qint64> asLoggedIn =
            login ? std::optional<qint64>(login->user()->coin()) : std::nullopt;
        ASSERT_TRUE(sent.wait());
        ASSERT_TRUE(sent.error.has_value());
        EXPECT_EQ(atAnswer, asLoggedIn);
        EXPECT_TRUE(zorvtest::repliesHandled());
        // Compares the record pointers: the failure must not have put another record in place of
        // the new login's, even one with equal contents.
        EXPECT_EQ(UserViewModel::sharedInstance().curUserAll(), login);
        control("/sandbox/fault/clear");
    }
}

// A balance set by the test control; a gift dearer than it is refused with nothing taken.
TEST_F(GiftFixture, ShortBalanceTakesNothing) {
    const QString me = enterRoomWithGifts("10001", 8);
    ASSERT_FALSE(me.isEmpty());
    // One coin short of the 50 that gift 5 costs. The cash is set too, so that the last check can
    // show it was not drawn on instead.
    const QJsonObject set = control("/sandbox/gift/balance", QJsonObject{{"coin", 49}, {"cash", 30}});
    EXPECT_EQ(set.value("data").toObject().value("user").toObject().value("coin").toInteger(), 49);
    Outcome sent;
    model().sendGiftWithID(5, sent.completion());
    ASSERT_TRUE(sent.wait());
    ASSERT_TRUE(sent.error.has_value());
    EXPECT_EQ(sent.error->localizedDescription(), "余额不足");
    EXPECT_EQ(storedUser(me)->coin, 49);
    EXPECT_EQ(storedUser(me)->cash, 30);
}

namespace {

// `calls` rises on success and on failure alike, so a test can wait for either and then tell them
// apart by `error`.
struct Claim {
    int calls = 0;
    std::optional<ZVError> error;
    QJsonObject data;
};

// Posts the claim directly, without the reward view. Both callbacks write to `out` by reference,
// so it has to outlive the reply; callers wait for `calls` to rise.
void claim(Claim &out, const QString &roomId) {
    ZVAPIRequest::create(QVariantMap{{"room_id", roomId}}, "/live/room/gainWatchingReward",
                         ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [&out](const std::shared_ptr<ZVAPIResult> &result) {
                out.data = result->dictionary().value("data").toObject();
                ++out.calls;
            },
            [&out](const ZVError &error) {
                out.error = error;
                ++out.calls;
            });
}

} // namespace

// The day's schedule counted from entering a room: early claims refused, each claim credits its
// value, the last turns the reward off until the day starts over.
TEST_F(GiftFixture, WatchingRewardFollowsTheDaysSchedule) {
    const QString me = logInSampleUser();
    control("/sandbox/reward/reset");
    ASSERT_EQ(control("/sandbox/reward/schedule",
                      QJsonObject{{"schedule", QJsonArray{QJsonObject{{"wait", 0}, {"value", 7}},
                                                          QJsonObject{{"wait", 100}, {"value", 9}}}}})
                  .value("error")
                  .toInt(),
              0);
    ASSERT_TRUE(loadRoom("10001"));
    Outcome entered;
    model().receiptEnterRoomService(entered.completion());
    ASSERT_TRUE(entered.wait());
    const QJsonObject status = model().roomAuthorityModel()->watching_reward_status().toObject();
    EXPECT_TRUE(status.value("enable").toBool());
    // The first wait is 0, so the reward is due at the very moment the service reports.
    EXPECT_EQ(status.value("next_time").toInteger(), status.value("server_time").toInteger());
    EXPECT_EQ(status.value("reward_value").toInteger(), 7);

    const qint64 coin = storedUser(me)->coin;
    struct Row {
        const char *what;
        // The third row cuts the second wait from 100 to 0 so the test need not sit it out.
        // Progress survives the replacement: the claim credits 9, the second value, not 7 again.
        QJsonArray schedule; // replaces the schedule first when not empty
        qint64 code;         // 0: claimed
        qint64 credited;
        bool enabledAfter;
    } rows[] = {
        {"first claim", {}, 0, 7, true},
        {"too early", {}, 131001, 0, true},
        {"due now",
         QJsonArray{QJsonObject{{"wait", 0}, {"value", 7}}, QJsonObject{{"wait", 0}, {"value", 9}}}, 0, 9,
         false},
        {"finished", {}, 131002, 0, false},
    };
    // Running total over the rows: 7 after the first claim, still 7 after the early one, 16 after
    // the second and still 16 once finished.
    qint64 expected = coin;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.schedule.isEmpty())
            control("/sandbox/reward/schedule", QJsonObject{{"schedule", row.schedule}});
        Claim c;
        claim(c, "10001");
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.calls > 0; }, 5000));
        expected += row.credited;
        // Checked ahead of the branch, so a refused claim is also shown to credit nothing.
        EXPECT_EQ(storedUser(me)->coin, expected);
        if (row.code) {
            ASSERT_TRUE(c.error.has_value());
            EXPECT_EQ(c.error->code, row.code);
            // A refusal fills only `error`, so there is no data to compare and `enabledAfter` goes
            // unread for these rows.
            continue;
        }
        ASSERT_FALSE(c.error.has_value());
        EXPECT_EQ(c.data.value("user").toObject().value("coin").toInteger(), expected);
        EXPECT_EQ(c.data.value("watching_reward_status").toObject().value("enable").toBool(),
                  row.enabledAfter);
    }
    // A new day: claimable from the start again.
    control("/sandbox/reward/reset", QJsonObject{{"user_id", me}});
    // The schedule in force still starts with a wait of 0, so the first claim after the reset
    // succeeds at once.
    Claim again;
    claim(again, "10001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.calls > 0; }, 5000));
    EXPECT_FALSE(again.error.has_value());

    // Logged out: the service refuses.
    UserViewModel::sharedInstance().setCurUserAll(nullptr);
    Claim visitor;
    claim(visitor, "10001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visitor.calls > 0; }, 5000));
    ASSERT_TRUE(visitor.error.has_value());
    EXPECT_EQ(visitor.error->code, SandboxSessions::kSessionInvalid);
}
