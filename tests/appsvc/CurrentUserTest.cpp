/*
 * Drives the user session singleton through login, restart, merge, sign-up and logout, and the
 * report service through its refusals, with the fixture's sandbox service answering. Where a test
 * needs a reply of its own making or has to read the raw request, it starts a TestHttpServer and
 * calls aimAt(), and later calls in that test go to that server. State is checked twice where it
 * must last: in memory first, then after restart(), which rereads the stores from disk. Each
 * NotificationLog counts from the moment it is made, so where it stands among the steps decides
 * what its counts mean.
 */
#include "AppSvcTestSupport.h"
#include "ToastWait.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/session/UserViewModel.h"

#include <QLabel>

using namespace appsvctest;

namespace {
class CurrentUser : public ServiceTest {};

using zorvtest::toastShown;
} // namespace

TEST_F(CurrentUser, PhoneLoginSurvivesARestartWithTheTokenOutOfTheSettingsFile) {
    UserViewModel &users = UserViewModel::sharedInstance();
    NotificationLog log({UserViewModel::kNotification_DidLogin});
    std::shared_ptr<UserItem> messagingUser;
    UserViewModel::setRongCloudUserHook([&](const std::shared_ptr<UserItem> &u) { messagingUser = u; });

    ASSERT_FALSE(logInSample().has_value());
    // The hook is static and writes to a local of this test by reference, so it has to be cleared
    // before the test returns; a later login would otherwise call into a dead variable.
    UserViewModel::setRongCloudUserHook({});
    ASSERT_TRUE(users.isLogin());
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_DidLogin), 1);
    const auto announced = log.lastInfo[UserViewModel::kNotification_DidLogin]
                               .value(UserViewModel::kNotificationUserInfoKey_UserAllItem)
                               .value<std::shared_ptr<UserAllItem>>();
    // Compares pointers, not contents: observers get the very record the session holds, so what
    // they read later follows its updates.
    EXPECT_EQ(announced, users.curUserAll());
    ASSERT_TRUE(messagingUser);
    EXPECT_EQ(messagingUser->nick_name(), QStringLiteral("小柚子"));

    const QString token = users.curUserAll()->token()->id();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(settingsFile().contains(token.toUtf8()));
    // Shows that the settings file was really written. settingsFile() returns nothing when the
    // file can't be opened, and the token check above would pass on that too.
    EXPECT_TRUE(settingsFile().contains("kUserDefaultKey_CurUser-1"));

    restart();
    // The reference taken before the restart stays good, because resetForTesting() works on the
    // same singleton and does not replace it.
    ASSERT_TRUE(users.isLogin());
    EXPECT_EQ(users.curUserAll()->token()->id(), token);
    EXPECT_EQ(currentUser()->coin(), 1200);
    // The restored token still opens the session: the profile call needs it.
    std::shared_ptr<UserAllItem> fetched;
    // await() fits only completions that take an error alone; this one also hands over a record,
    // so the wait is written out.
    bool done = false;
    users.getUserInfoForUserId(currentUser()->id(),
                               [&](const std::shared_ptr<UserAllItem> &r, const std::optional<ZVError> &e) {
                                   EXPECT_FALSE(e.has_value());
                                   fetched = r;
                                   done = true;
                               });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_TRUE(fetched && fetched->user());
    EXPECT_EQ(fetched->user()->id(), currentUser()->id());
}

TEST_F(CurrentUser, FailedLoginsChangeNothingAndAReplyWithoutAUserIdIsAFailure) {
    UserViewModel &users = UserViewModel::sharedInstance();
    ASSERT_FALSE(logInSample().has_value());
    // Kept as a shared pointer so that the comparison after the failures tells an untouched
    // session from one rebuilt with equal values.
    const auto held = users.curUserAll();
    NotificationLog log({UserViewModel::kNotification_DidLogin});

    const auto wrong = await([](auto done) {
        UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile, QStringLiteral("bad"),
                                                       done);
    });
    ASSERT_TRUE(wrong.has_value());
    EXPECT_EQ(wrong->code, SandboxSessions::kWrongPassword);
    EXPECT_TRUE(toastShown(QStringLiteral("手机号或密码错误")));

    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    aimAt(http.baseUrl());
    // Three replies that report success (HTTP 200, error 0) but name no user: no data, a user
    // without an id, and an empty id beside a token. The failure therefore has to come from the
    // client's own check, which is why the local error domain is expected.
    for (const QJsonObject &data :
         {QJsonObject{}, QJsonObject{{"user", QJsonObject{{"nick_name", "x"}}}},
          QJsonObject{{"user", QJsonObject{{"id", ""}}}, {"token", QJsonObject{{"id", "t"}}}}}) {
        http.answerAll({200, envelope(data)});
        const auto error =
            await([](auto done) { UserViewModel::sharedInstance().thirdLoginWithParams({}, done); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, UserViewModel::kLocalErrorDomain);
        EXPECT_EQ(error->code, UserViewModel::kErrorNoUserInReply);
    }
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_DidLogin), 0);
    EXPECT_EQ(users.curUserAll(), held);
    // The record in memory was untouched; the restart shows that the stored login was not cleared
    // or overwritten either.
    restart();
    EXPECT_TRUE(users.isLogin());
}

TEST_F(CurrentUser, MergesKeepBalancesTheReplyLeftOut) {
    UserViewModel &users = UserViewModel::sharedInstance();
    ASSERT_FALSE(logInSample().has_value());
    // Held across the merges below, so that user->coin() and the others read the original object
    // and would show stale values if a merge replaced it.
    const auto user = currentUser();
    NotificationLog log({UserViewModel::kNotification_UserInfoDidUpdate});

    // A gift reply's balances: merged in place, stored and announced.
    users.localUpdateUserInfo(
        QJsonObject{{"user", QJsonObject{{"coin", 1100}}}, {"room", QJsonObject{{"notice", "开播啦"}}}});
    EXPECT_EQ(currentUser(), user); // the same record, updated in place
    EXPECT_EQ(user->coin(), 1100);
    // The merged data named only the coin, so the cash keeps the sample user's 30 and is not reset
    // to 0.
    EXPECT_EQ(user->cash(), 30);
    EXPECT_EQ(users.curUserAll()->room()->notice(), QStringLiteral("开播啦"));
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_UserInfoDidUpdate), 1);
    // An empty reply changes nothing and is not announced: the count stays at 1, which the wait
    // for 2 further down relies on.
    users.localUpdateUserInfo({});
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_UserInfoDidUpdate), 1);

    // A refresh whose reply leaves the balances out keeps them.
    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    aimAt(http.baseUrl());
    http.answerAll({200, envelope({{"user", QJsonObject{{"id", user->id()}, {"nick_name", "新名字"}}}})});
    // This call takes no completion, so the update notification is the sign that the reply was
    // handled. The local merge made the count 1 and the refresh makes it 2.
    users.getCurUserInfo();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.counts.value(UserViewModel::kNotification_UserInfoDidUpdate) == 2; }, 10000));
    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(http.requests()[0].body).object().value("user_id").toString(),
              user->id());
    EXPECT_EQ(user->nick_name(), QStringLiteral("新名字"));
    EXPECT_EQ(user->coin(), 1100);
    EXPECT_EQ(user->cash(), 30);
    // The refresh reply had no token either; losing it here would leave a user who can't make
    // requests in their own name.
    EXPECT_EQ(users.curUserAll()->token()->id().isEmpty(), false);

    restart();
    EXPECT_EQ(currentUser()->coin(), 1100);
    EXPECT_EQ(currentUser()->nick_name(), QStringLiteral("新名字"));
}

TEST_F(CurrentUser, SignUpUsesTheVerifiedFieldsAndUploadsTheAvatar) {
    UserViewModel &users = UserViewModel::sharedInstance();
    const QString mobile = QStringLiteral("13700001111");
    ASSERT_FALSE(await([&](auto done) {
                     users.getVerifyCodeWithPhone(mobile, QStringLiteral("1"), done);
                 }).has_value());
    // A wrong code is refused by the service, yet the fields of the attempt are held for the
    // registration. The correct attempt that follows must come last, since its fields are the ones
    // sign-up is to use.
    const auto wrongCode = await(
        [&](auto done) { users.verifyCheckCode(QStringLiteral("1"), mobile, QStringLiteral("1"), done); });
    ASSERT_TRUE(wrongCode.has_value());
    ASSERT_TRUE(users.firstRegisterParams().has_value()); // kept whatever the reply
    ASSERT_FALSE(await([&](auto done) {
                     users.verifyCheckCode(SandboxSessions::kSmsCode, mobile, QStringLiteral("1"), done);
                 }).has_value());

    NotificationLog log({UserViewModel::kNotification_DidLogin});
    // The length is given by hand and must follow the literal: 4 bytes, the 8 of " avatar " and 2
    // more make 14. The bytes are not valid UTF-8, so a detour through text on the way to the
    // server would show in the comparison below.
    const QByteArray jpeg("\xff\xd8\xff\xe0 avatar \xff\xd9", 14);
    // The mobile and the code differ on purpose from the verified ones. With 13799999999 here and
    // 13700001111 verified, the stored number tells which of the two was sent.
    const QVariantMap fields{{"password", "secret1"},   {"mobile", "13799999999"}, {"sms_code", "000000"},
                             {"nick_name", "新朋友"},   {"gender", "2"},           {"age", "19"},
                             {"avatar", QVariant(jpeg)}};
    const auto error = await([&](auto done) { users.registerWith(fields, done); });
    ASSERT_FALSE(error.has_value()) << error->localizedDescription().toStdString();
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_DidLogin), 1);
    ASSERT_TRUE(users.isLogin());
    EXPECT_EQ(currentUser()->storedMobile(), mobile); // the verified number won
    EXPECT_EQ(currentUser()->nick_name(), QStringLiteral("新朋友"));
    EXPECT_EQ(SandboxSessions::of(server).avatarBytes(currentUser()->id()), jpeg);

    // A profile update whose avatar is not bytes sends neither a file part nor the field.
    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    aimAt(http.baseUrl());
    http.answerAll({200, envelope({{"user", QJsonObject{{"detail", "hi"}}}})});
    ASSERT_FALSE(
        await([&](auto done) {
            // The avatar is a string here, as when a profile's picture address is passed back;
            // only a byte array counts as a picture to upload.
            users.updateUserInfo({{"detail", "hi"}, {"avatar", QStringLiteral("http://x/a.jpg")}}, done);
        }).has_value());
    ASSERT_EQ(http.requests().size(), 1);
    const QByteArray body = http.requests()[0].body;
    EXPECT_TRUE(http.requests()[0].header("content-type").startsWith("multipart/form-data"));
    EXPECT_TRUE(body.contains("name=\"detail\""));
    // Searches the whole body, so neither a part name nor a file name may mention the avatar. The
    // form is still multipart without a file in it.
    EXPECT_FALSE(body.contains("avatar"));
    // The reply's user has no id and is merged into the current one, which is how the new detail
    // gets here.
    EXPECT_EQ(currentUser()->detail(), QStringLiteral("hi"));
}

TEST_F(CurrentUser, LogoutIsOnDiskAtOnceAndAlwaysAnnounced) {
    UserViewModel &users = UserViewModel::sharedInstance();
    ASSERT_FALSE(logInSample().has_value());
    NotificationLog log({UserViewModel::kNotification_DidLogout});
    users.logout();
    EXPECT_FALSE(users.isLogin());
    EXPECT_FALSE(settingsFile().contains("kUserDefaultKey_CurUser-1"));
    restart();
    EXPECT_FALSE(users.isLogin());
    users.logout(); // logged out already: still announced
    // One for the real logout and one for the repeated call; the log keeps observing across
    // restart(), which resets the stores and the session only.
    EXPECT_EQ(log.counts.value(UserViewModel::kNotification_DidLogout), 2);

    // The next request carries no session.
    zorvtest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    aimAt(http.baseUrl());
    http.answerAll({200, envelope({})});
    // The result is dropped: the call only serves to produce a request whose headers can be read.
    await([&](auto done) { users.resetPwd({{"mobile", "13800000000"}}, done); });
    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_FALSE(http.requests()[0].hasHeader("token"));
    EXPECT_FALSE(http.requests()[0].hasHeader("acc_id"));
    // The device header shows that the client's common headers were added, so the two missing ones
    // above are left out because of the logout.
    EXPECT_TRUE(http.requests()[0].hasHeader("dev_id"));
}

TEST_F(CurrentUser, IllegalContentReportsTellHowTheyWent) {
    GlobalAppService &service = GlobalAppService::manager();
    service.illegalReportWithTargetType(0, QString(), 2); // logged out, no target: only "type"
    EXPECT_TRUE(toastShown(QStringLiteral("举报成功")));
    ASSERT_EQ(SandboxSessions::of(server).reports().size(), 1);
    // Compares the whole object, so an unset target must be left out altogether; sending it as 0
    // or as empty text would fail here.
    EXPECT_EQ(SandboxSessions::of(server).reports()[0].params, (QJsonObject{{"type", 2}}));

    ASSERT_FALSE(logInSample().has_value());
    service.illegalReportWithTargetType(2, QStringLiteral("30001"), 6);
    // The report call has no completion, so the test watches the sandbox's list of reports grow
    // from 1 to 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SandboxSessions::of(server).reports().size() == 2; }, 10000));
    EXPECT_EQ(SandboxSessions::of(server).reports().last().accId, currentUser()->id());
    service.illegalReportWithTargetType(1, QStringLiteral("10001"), 7); // a user's reason for a room
    EXPECT_TRUE(toastShown(QStringLiteral("举报参数错误")));
    // Still 2: the refused combination is stopped in the client and never reaches the service.
    EXPECT_EQ(SandboxSessions::of(server).reports().size(), 2);
}
