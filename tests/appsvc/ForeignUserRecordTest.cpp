// A user record that names another user never changes the stored login: neither through a
// user-info refresh nor through a merge of a reply's data.
#include "AppSvcTestSupport.h"

#include "app/session/UserViewModel.h"

using namespace appsvctest;

namespace {
class ForeignUserRecord : public ServiceTest {};
} // namespace

TEST_F(ForeignUserRecord, ChangesNothingWhileOurOwnRecordStillMerges) {
    UserViewModel &users = UserViewModel::sharedInstance();
    ASSERT_FALSE(logInSample().has_value());
    const auto user = currentUser();
    const QString me = user->id();
    const QString token = users.curUserAll()->token()->id();
    const QString nick = user->nick_name();
    const qint64 coin = user->coin();
    NotificationLog log(
        {UserViewModel::kNotification_UserInfoDidUpdate, UserViewModel::kNotification_DidLogout});

    // Another user's record, the id as text and as a number: nothing changes, nothing is told.
    for (const QJsonValue &other : {QJsonValue(me + "9"), QJsonValue(me.toLongLong() + 1)}) {
        users.localUpdateUserInfo(
            QJsonObject{{"user", QJsonObject{{"id", other}, {"nick_name", "别人"}, {"coin", 1}}}});
        EXPECT_EQ(currentUser()->id(), me);
        EXPECT_EQ(currentUser()->nick_name(), nick);
        EXPECT_EQ(currentUser()->coin(), coin);
    }
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_UserInfoDidUpdate), 0);

    // A refresh answered with another user's record, then a request that carries the login.
    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    aimAt(http.baseUrl());
    http.answerAll({200, envelope({{"user", QJsonObject{{"id", "424242"}, {"nick_name", "别人"}}}})});
    users.getCurUserInfo();
    // Handled once its reply is gone (replies are deleted after their blocks ran).
    QNetworkAccessManager &network = ZVHTTPAPIManager::manager().networkAccessManager();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return http.requests().size() == 1 && network.findChildren<QNetworkReply *>().isEmpty(); },
        10000));
    http.answerAll({200, envelope({})});
    ZVHTTPAPIManager::manager().sendRequestWithPath("/api/home", ZVRequestMethodGET, {}, {}, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests().size() == 2; }, 10000));
    EXPECT_EQ(http.requests()[1].header("acc_id"), me.toUtf8());
    EXPECT_EQ(http.requests()[1].header("token"), token.toUtf8());
    EXPECT_EQ(currentUser()->nick_name(), nick);
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_UserInfoDidUpdate), 0);
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_DidLogout), 0);

    // Our own record, the id as a number as the service sometimes writes it, still merges; so
    // does a record without an id (a gift reply's balances).
    users.localUpdateUserInfo(QJsonObject{{"user", QJsonObject{{"id", me.toLongLong()}, {"coin", 1234}}}});
    EXPECT_EQ(currentUser()->coin(), 1234);
    users.localUpdateUserInfo(QJsonObject{{"user", QJsonObject{{"coin", 1300}}}});
    EXPECT_EQ(currentUser()->coin(), 1300);
    EXPECT_EQ(currentUser()->id(), me);
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_UserInfoDidUpdate), 2);

    restart();
    EXPECT_EQ(currentUser()->id(), me);
    EXPECT_EQ(currentUser()->coin(), 1300);
}
