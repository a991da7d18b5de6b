// Replies merged into the login record (a profile refresh, a profile update, a gift's balances)
// change the user's fields and never the session: the token that every request carries comes
// only from a login. A gift reply that arrives after another user logged in changes nothing.
#include "TestHttpServer.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "interaction/gift/ZVGiftDataManager.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The user's own token and the session token differ, so a test can tell which one moved. The
// session token carries the user id: loginOf("42") gives SESSION-TOKEN-42.
std::shared_ptr<UserAllItem> loginOf(const QString &userId) {
    return ZVJSONMapper::modelWithJSON<UserAllItem>(
        QJsonObject{{"user", QJsonObject{{"id", userId},
                                         {"nick_name", "小柚子"},
                                         {"coin", 1200},
                                         {"salt", "SALT-1"},
                                         {"nonce", "NONCE-1"},
                                         {"token", "USER-TOKEN-1"}}},
                    {"token", QJsonObject{{"id", "SESSION-TOKEN-" + userId}}}});
}

QByteArray envelope(const QJsonObject &data) {
    return QJsonDocument(QJsonObject{{"error", 0}, {"msg", ""}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// The API manager and the user view model are shared by the whole process, so SetUp points them at
// this test's server and user, and TearDown clears the user before the next test.
class MergedReply : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(http.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(http.baseUrl()));
        users().setCurUserAll(loginOf("42"));
    }
    void TearDown() override {
        // The record is cleared before the reset because a reset alone leaves it to be read back,
        // which the last check of NeverReplacesTheSession relies on.
        users().setCurUserAll(nullptr);
        users().resetForTesting();
    }
    static UserViewModel &users() { return UserViewModel::sharedInstance(); }
    static std::shared_ptr<UserItem> user() { return users().curUserAll()->user(); }

    // Waits until the API client has handled every reply it started.
    static void settle() {
        // Replies are children of the network manager until deleted, so an empty list means none
        // is pending. On a timeout the assertion leaves settle() alone; the caller goes on.
        QNetworkAccessManager &network = ZVHTTPAPIManager::manager().networkAccessManager();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return network.findChildren<QNetworkReply *>().isEmpty(); }, 10000));
    }
    // The token headers of a request sent now.
    QByteArray tokenSentNow() {
        // Drops the requests recorded so far, so the single one counted below is the one sent
        // here.
        http.clearRequests();
        http.answerAll({200, envelope({})});
        ZVHTTPAPIManager::manager().sendRequestWithPath("/api/home", ZVRequestMethodGET, {}, {}, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 1; }, 10000));
        settle();
        return http.requests().isEmpty() ? QByteArray() : http.requests()[0].header("X-ZORV-TOKEN");
    }

    zorvtest::TestHttpServer http;
};

} // namespace

TEST_F(MergedReply, NeverReplacesTheSession) {
    struct Row {
        const char *call;
        std::function<void()> send;
    };
    // The calls whose replies are merged into the record. The gift manager is a temporary, gone
    // before its reply arrives, so that merge has to work without it.
    const std::vector<Row> calls = {
        {"user info", [] { users().getCurUserInfo(); }},
        {"profile update",
         [] {
             users().updateUserInfo({{"nick_name", "新名字"}}, {});
         }},
        {"gift send", [] { ZVGiftDataManager().sendGiftWithID(5, "7", "r7", {}); }},
    };
    for (const Row &row : calls) {
        for (const bool withId : {true, false}) {
            SCOPED_TRACE(std::string(row.call) + (withId ? ", user id" : ", no user id"));
            // Starts each pass from the plain login: with the name left by the pass before, the
            // wait below would end before the new reply came.
            users().setCurUserAll(loginOf("42"));
            // These values all differ from those of loginOf(), so a merged field shows: coin must
            // go from 1200 to 900, while token, salt and nonce must stay.
            QJsonObject replyUser{{"nick_name", "新名字"},
                                  {"coin", 900},
                                  {"token", "EVIL-USER-TOKEN"},
                                  {"salt", "EVIL-SALT"},
                                  {"nonce", "EVIL-NONCE"}};
            if (withId)
                replyUser.insert("id", "42");
            http.answerAll(
                {200, envelope({{"user", replyUser}, {"token", QJsonObject{{"id", "EVIL-TOKEN-123"}}}})});

            row.send();
            // The new name marks the merge; settle() then lets the handling of the reply finish
            // before the fields are compared.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return user()->nick_name() == QStringLiteral("新名字"); }, 10000));
            settle();
            EXPECT_EQ(user()->coin(), 900); // the user's fields merge
            EXPECT_EQ(users().curUserAll()->token()->id(), "SESSION-TOKEN-42");
            EXPECT_EQ(user()->token(), "USER-TOKEN-1");
            EXPECT_EQ(user()->salt(), "SALT-1");
            EXPECT_EQ(user()->nonce(), "NONCE-1");
            EXPECT_EQ(tokenSentNow(), "SESSION-TOKEN-42");
            users().resetForTesting(); // as the next launch reads it back
            EXPECT_EQ(users().curUserAll()->token()->id(), "SESSION-TOKEN-42");
        }
    }
}

TEST_F(MergedReply, GiftReplyAfterAChangeOfUserChangesNothing) {
    // The delay leaves time to change the user while the reply is on its way. The reply carries no
    // user id, so nothing in it says whose balance it is.
    http.answerAll({200, envelope({{"user", QJsonObject{{"coin", 1}, {"nick_name", "送礼的人"}}}}),
                    "application/json",
                    /*delayMs=*/300});
    bool done = false;
    ZVGiftDataManager gifts;
    gifts.sendGiftWithID(5, "7", "r7", [&](const std::optional<ZVError> &error) {
        EXPECT_FALSE(error.has_value());
        done = true;
    });
    // The request must have reached the server before the switch, so that it belongs to user 42.
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 1; }, 10000));
    users().setCurUserAll(loginOf("43")); // another user logs in before the reply
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    // User 43 keeps the values of loginOf(), coin 1200 and not 1, even though the gift's callback
    // reported no error.
    EXPECT_EQ(user()->id(), "43");
    EXPECT_EQ(user()->coin(), 1200);
    EXPECT_EQ(user()->nick_name(), QStringLiteral("小柚子"));
}
