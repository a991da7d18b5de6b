// The login sheet and the screens it leads to, driven in the phone window against the stand-in
// service, whose stand-in apps play WeChat, QQ and Weibo.
#include "StandInFixture.h"
#include "ToastWait.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/imagepicker/ImagePicker.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVPhoneLoginViewController.h"
#include "usercentre/ZVRegisterFirstViewController.h"
#include "usercentre/ZVRegisterSecondViewController.h"
#include "usercentre/ZVUserInfoEditController.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zorvtest::toastShown;

class LoginScreens : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        NotificationCenter::defaultCenter().addObserver(&context,
                                                        ZVLoginPanelViewController::kDidDismissNotification,
                                                        [this](const Notification &) { ++dismissals; });
    }
    // The chosen file is set through a static call and so outlives the fixture. Clearing it keeps
    // a later test from being handed a path into a temporary directory that is already gone.
    void TearDown() override {
        StandInFixture::TearDown();
        ImagePicker::setChosenFileForTesting(std::nullopt);
    }

    // Advances a second past the presentation so that the sheet has settled before a test touches
    // it. If a sheet is already up on root, that same sheet comes back.
    ZVLoginPanelViewController *raise() {
        auto *sheet = ZVLoginPanelViewController::showOnViewController(&root);
        clock.advance(1);
        return sheet;
    }
    // The top screen of the navigation controller the sheet presents.
    template <class T> T *presentedScreen(ZVLoginPanelViewController *sheet) {
        // qobject_cast passes null through, so nothing presented, a presented controller of
        // another kind and a different top screen all end as nullptr. Callers assert on the result
        // before using it.
        auto *nav = qobject_cast<ui::NavigationController *>(sheet->presentedViewController());
        return nav ? qobject_cast<T *>(nav->topViewController()) : nullptr;
    }
    // Taps the stand-in app's "授权" or "取消".
    void answerAuthorisation(const QString &title) {
        ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 2000));
        ui::AlertBase *sheet = ui::AlertBase::visibleAlerts().last();
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == title)
                return sheet->clickButtonAtIndex(i);
        FAIL() << "no button " << title.toStdString();
    }
    void control(const QString &path, const QJsonObject &body) {
        QNetworkRequest request(QUrl(server.baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
        ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        // The caller owns a QNetworkReply. deleteLater leaves the deletion to the event loop,
        // after events still under way for the reply.
        reply->deleteLater();
    }
    SandboxRequestLog &log() { return server.http().requestLog(); }
    // The service's own view of accounts and codes. Tests compare it with what the client
    // believes, and read from it the codes a real user would get by text message.
    SandboxSessions &sessions() { return SandboxSessions::of(server); }
    // The login ends when the service's reply is processed, hence the real-time wait of up to 10
    // s. The clock then moves in two steps, so that a delay started during the first has a second
    // of its own to run out.
    void waitForLogin() {
        ASSERT_TRUE(QTest::qWaitFor([] { return UserViewModel::sharedInstance().isLogin(); }, 10000));
        clock.advance(1);
        clock.advance(1);
    }

    ui::ViewController root;
    QObject context;
    QNetworkAccessManager network;
    // Compared with exactly 1 after a login, which catches a notification posted twice as well as
    // one never posted.
    int dismissals = 0;
};

} // namespace

TEST_F(LoginScreens, TheSheetShowsATileForEachAppAndClosesOnlyOutsideTheCard) {
    ZVLoginPanelViewController *sheet = raise();
    ASSERT_NE(sheet, nullptr);
    QStringList types;
    for (SharedButton *tile : sheet->shareButtons())
        types << tile->info().value("type").toString();
    // Other tests pick tiles by this order: first() is Weibo, at(1) is QQ and last() is WeChat. A
    // change of order here has to be carried into them.
    EXPECT_EQ(types, (QStringList{"wb", "qq", "wx"}));
    // 570 / 670 of 335 is 285, so the card is 335 wide and 285 high.
    EXPECT_EQ(ui::frame(sheet->panelContainerView()).size(), QSizeF(335, 335.0 * 570 / 670));
    // A second raiser gets the sheet that is up.
    EXPECT_EQ(ZVLoginPanelViewController::showOnViewController(&root), sheet);

    // The card reaches 142.5 above and below its centre, so a point 60 below the centre is still
    // inside it.
    QTest::mouseClick(sheet->view(), Qt::LeftButton, {},
                      ui::frame(sheet->panelContainerView()).center().toPoint() + QPoint(0, 60));
    // A dismissal wrongly started by the click gets a full second to show itself before the test
    // says that nothing happened.
    clock.advance(1);
    EXPECT_EQ(root.presentedViewController(), sheet);
    EXPECT_EQ(dismissals, 0);
    QTest::mouseClick(sheet->view(), Qt::LeftButton, {}, QPoint(5, 5));
    clock.advance(1);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(dismissals, 1);

    // Without the apps the strip stays empty.
    ShareService::shared().setSocialBackend(nullptr);
    // The backend is removed while no sheet is up. Otherwise raise() would return the existing
    // sheet with its three tiles.
    sheet = raise();
    EXPECT_TRUE(sheet->shareButtons().isEmpty());
}

TEST_F(LoginScreens, WechatLoginOfAKnownAccountClosesTheSheetWithOneNotification) {
    ZVLoginPanelViewController *sheet = raise();
    // The WeChat tile, the last of the three.
    sheet->shareBtnTaped(sheet->shareButtons().last());
    answerAuthorisation(QStringLiteral("授权"));
    waitForLogin();
    EXPECT_EQ(UserViewModel::sharedInstance().curUserAll()->user()->nick_name(), QStringLiteral("小鱼"));
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(dismissals, 1);
    // The request log holds what actually reached the service, so the parameters are checked there
    // and not in the client.
    const QJsonObject sent = log().entries(QStringLiteral("/passport/user/thirdLogin")).last().params;
    EXPECT_EQ(sent.value("platform").toString(), QStringLiteral("wx"));
    EXPECT_EQ(sent.value("openid").toString(), SandboxSessions::kSampleWechatOpenId);
    // isDouble is true for a JSON number only; the same digits sent as a string would fail.
    EXPECT_TRUE(sent.value("expire_time").isDouble());
    // The raw profile travels as a string that itself contains JSON, so it is parsed a second
    // time. The key inside is openId, while the request's own parameter is openid.
    EXPECT_EQ(
        QJsonDocument::fromJson(sent.value("raw").toString().toUtf8()).object().value("openId").toString(),
        SandboxSessions::kSampleWechatOpenId);
}

TEST_F(LoginScreens, ACancelledAuthorisationShowsItsMessageAndTheSheetStays) {
    // Arranged before the tile is tapped: the next authorisation fails with this code and message
    // even though the test presses the approving button. That separates an error reported by the
    // app from the user's own cancel, tried afterwards with a different message.
    control(QStringLiteral("/sandbox/social/next"),
            {{"code", 2009}, {"message", QStringLiteral("用户取消授权")}});
    ZVLoginPanelViewController *sheet = raise();
    sheet->shareBtnTaped(sheet->shareButtons().first());
    answerAuthorisation(QStringLiteral("授权"));
    EXPECT_TRUE(toastShown(QStringLiteral("用户取消授权")));
    sheet->shareBtnTaped(sheet->shareButtons().first());
    answerAuthorisation(QStringLiteral("取消"));
    EXPECT_TRUE(toastShown(QStringLiteral("授权已取消")));
    // The count covers both attempts: neither the reported error nor the cancel may reach the
    // login request.
    EXPECT_EQ(log().count(QStringLiteral("/passport/user/thirdLogin")), 0);
    EXPECT_EQ(root.presentedViewController(), sheet);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(LoginScreens, ANewQQAccountSignsUpInStepTwoFilledFromItsProfile) {
    ZVLoginPanelViewController *sheet = raise();
    sheet->shareBtnTaped(sheet->shareButtons().at(1));
    answerAuthorisation(QStringLiteral("授权"));
    // The service does not know this QQ account, so no login follows the authorisation. The sheet
    // presents the second registration step instead, once the replies are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->presentedViewController() != nullptr; }, 10000));
    clock.advance(1);
    auto *step2 = presentedScreen<ZVRegisterSecondViewController>(sheet);
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->nameField()->text(), QStringLiteral("QQ玩家"));
    EXPECT_TRUE(step2->maleBtn()->isSelected());
    EXPECT_FALSE(step2->femaleBtn()->isSelected());
    EXPECT_EQ(step2->ageField()->text(), QStringLiteral("26岁"));
    // The platform travels in the step's params, which is how the sign-up is later tied to the QQ
    // account.
    EXPECT_EQ(step2->params().value("platform").toString(), QStringLiteral("qq"));
    EXPECT_FALSE(UserViewModel::sharedInstance().isLogin());

    // Male was already selected from the profile. Going to female and back shows that the last tap
    // decides, and the service must end up with gender 1.
    step2->femaleBtnClick();
    step2->maleBtnClick();
    step2->nameField()->setText(QStringLiteral("新玩家"));
    QTest::mouseClick(step2->registerBtn(), Qt::LeftButton);
    EXPECT_FALSE(step2->registerBtn()->isEnabled()); // one sign-up at a time
    waitForLogin();
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(dismissals, 1);

    // The id comes from the client's logged-in user and is looked up in the service, so both sides
    // must agree on which account was created.
    const QString id = UserViewModel::sharedInstance().curUserAll()->user()->id();
    const SandboxSessions::User *user = sessions().userById(id);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->nickName, QStringLiteral("新玩家"));
    EXPECT_TRUE(user->mobile.isEmpty());
    EXPECT_EQ(user->gender, 1);
    // The field shows 26岁, but the service has to receive the bare number.
    EXPECT_EQ(user->age, 26);
    EXPECT_TRUE(user->social.contains(QStringLiteral("qq")));
}

// Walks the whole registration: local checks, a refused and an accepted code request, a wrong and
// a right code, then name, avatar and sign-up. Each stage leaves the fields as the next one needs
// them, so the order of the blocks matters.
TEST_F(LoginScreens, RegistrationChecksInOrderThenSignsUpWithThePickedAvatar) {
    ZVLoginPanelViewController *sheet = raise();
    sheet->registerBtnClick();
    clock.advance(1);
    auto *step1 = presentedScreen<ZVRegisterFirstViewController>(sheet);
    ASSERT_NE(step1, nullptr);

    // The first failing check speaks, puts the caret there and sends nothing.
    const struct {
        const char *phone, *code, *pass, *message;
        // Lambdas without captures convert to this plain function pointer, which lets each row
        // name the field that should get the caret.
        QWidget *(*field)(ZVRegisterFirstViewController *);
    } bad[] = {
        {"1381234567", "", "", "手机号码不正确！", [](auto *s) -> QWidget * { return s->phoneField(); }},
        {"13912345678", "246", "", "验证码为4位", [](auto *s) -> QWidget * { return s->checkCodeTield(); }},
        {"13912345678", "2468", "12345", "密码太短！", [](auto *s) -> QWidget * { return s->passField(); }},
    };
    // A widget reports focus only while its window is the active one, so hasFocus() below would be
    // false without this.
    QApplication::setActiveWindow(&window);
    // Each row passes the checks before its own and fails the ones after it too. The first has ten
    // digits and an empty code and password, yet only the phone message may appear; the second has
    // three of four code characters; the third has a password of five.
    for (const auto &c : bad) {
        step1->phoneField()->setPhoneNumString(QString::fromLatin1(c.phone));
        step1->checkCodeTield()->setText(QString::fromLatin1(c.code));
        step1->passField()->setText(QString::fromLatin1(c.pass));
        step1->nextBtnClick();
        EXPECT_TRUE(toastShown(QString::fromUtf8(c.message))) << c.message;
        EXPECT_TRUE(c.field(step1)->hasFocus()) << c.message;
    }
    EXPECT_EQ(log().count(QStringLiteral("/passport/user/verifyCode")), 0);
    step1->checkCodeTield()->setText(QStringLiteral("2468109"));
    EXPECT_EQ(step1->checkCodeTield()->text(), QStringLiteral("2468")); // four characters at most

    // A refused code request starts no countdown; an accepted one does.
    step1->phoneField()->setPhoneNumString(SandboxSessions::kSampleMobile);
    // The sample number already has an account, so the service refuses to send a sign-up code and
    // the button stays usable.
    step1->checkCodeBtnClick();
    EXPECT_TRUE(toastShown(QStringLiteral("该手机号已注册")));
    EXPECT_TRUE(step1->checkCodeBtn()->isEnabled());
    step1->phoneField()->setPhoneNumString(QStringLiteral("13912345678"));
    step1->checkCodeBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step1->checkCodeBtn()->isEnabled(); }, 10000));
    EXPECT_EQ(log().entries(QStringLiteral("/passport/user/getVerifyCode")).last().params.value("business"),
              QStringLiteral("1"));
    // Four characters pass the local length check, so this code gets as far as the service and is
    // refused there.
    step1->checkCodeTield()->setText(QStringLiteral("1357"));
    step1->passField()->setText(QStringLiteral("secret1"));
    step1->nextBtnClick();
    EXPECT_TRUE(toastShown(QStringLiteral("验证码错误")));
    // The button is disabled while a check is under way. The next tap has to wait until the
    // refusal has enabled it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return step1->nextBtn()->isEnabled(); }, 10000));
    // The code the stand-in "sent", read through its test control.
    step1->checkCodeTield()->setText(sessions().smsCode(QStringLiteral("13912345678"), QStringLiteral("1")));
    step1->nextBtnClick();
    EXPECT_FALSE(step1->nextBtn()->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return step1->navigationController()->topViewController() != step1; }, 10000));
    clock.advance(1);
    auto *step2 =
        qobject_cast<ZVRegisterSecondViewController *>(step1->navigationController()->topViewController());
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->params().value("mobile").toString(), QStringLiteral("13912345678"));

    // No name: nothing sent. The avatar: the right half of the source sheet, the library.
    step2->registerBtnClick();
    EXPECT_TRUE(toastShown(QStringLiteral("请输入昵称")));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("big.png"));
    // The largest square in a 2400 by 1600 picture is 1600 a side, still above 1080, so both the
    // cropping and the reduction must take place to give the size expected below. The pixels are
    // left unset because no check looks at them.
    QImage(2400, 1600, QImage::Format_RGB32).save(picture);
    ImagePicker::setChosenFileForTesting(picture);
    step2->avatarSelectClick();
    clock.advance(1);
    auto *source = qobject_cast<ZVUserInfoEditController *>(step2->presentedViewController());
    ASSERT_NE(source, nullptr);
    source->sheetTap(300);
    clock.advance(1);
    // The picture reaches params some time after the choice. The temporary directory must stay
    // alive until then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return step2->params().contains("avatar"); }, 10000));
    const QImage sent = QImage::fromData(step2->params().value("avatar").toByteArray(), "JPEG");
    EXPECT_EQ(sent.size(), QSize(1080, 1080)); // a centred square, at most 1080 a side

    step2->nameField()->setText(QStringLiteral("阿新"));
    step2->registerBtnClick();
    waitForLogin();
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(dismissals, 1);
    const SandboxSessions::User *user = sessions().userByMobile(QStringLiteral("13912345678"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->nickName, QStringLiteral("阿新"));
    // Compares the bytes and not just the size, so the avatar must arrive exactly as step two held
    // it, with no second encoding on the way.
    EXPECT_EQ(sessions().avatarBytes(user->id), step2->params().value("avatar").toByteArray());
    // The checked phone and code do not go with a later sign-up.
    EXPECT_FALSE(UserViewModel::sharedInstance().firstRegisterParams().has_value());
}

TEST_F(LoginScreens, PhoneLoginMovesToThePasswordAfterTheEleventhDigitButNotWhileComposing) {
    ZVLoginPanelViewController *sheet = raise();
    sheet->phoneLoginBtnClick();
    clock.advance(1);
    auto *login = presentedScreen<ZVPhoneLoginViewController>(sheet);
    ASSERT_NE(login, nullptr);
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(login->phoneField()->hasFocus()); // 0.12 s after it appeared
    QTest::keyClicks(login->phoneField(), QStringLiteral("1380013800"));
    EXPECT_TRUE(login->phoneField()->hasFocus());

    // An input method commits the eleventh digit while it still composes: the caret waits.
    QInputMethodEvent composing(QStringLiteral("x"), {});
    // One event both commits the digit and keeps x as composing text, so the number is complete
    // while the input method is still busy.
    composing.setCommitString(QStringLiteral("0"));
    QCoreApplication::sendEvent(login->phoneField(), &composing);
    EXPECT_EQ(login->phoneField()->phoneNumString(), QStringLiteral("13800138000"));
    EXPECT_TRUE(login->phoneField()->hasFocus());
    // An empty event ends the composition. Deleting and retyping the last digit then takes the
    // number from ten digits to eleven again, this time with nothing composing, and the caret
    // moves on.
    QInputMethodEvent finished;
    QCoreApplication::sendEvent(login->phoneField(), &finished);
    QTest::keyClick(login->phoneField(), Qt::Key_Backspace);
    QTest::keyClicks(login->phoneField(), QStringLiteral("0"));
    EXPECT_TRUE(login->passField()->hasFocus());
    // The field shows the digits grouped 3-4-4, while phoneNumString() gives them without the
    // dashes.
    EXPECT_EQ(login->phoneField()->text(), QStringLiteral("138-0013-8000"));
}

// The number field takes the caret a moment after the screen appears, unless the user has put it
// into the password by then (a busy machine runs the moment late).
TEST_F(LoginScreens, PhoneLoginLeavesTheCaretInTheFieldTheUserChoseFirst) {
    ZVLoginPanelViewController *sheet = raise();
    QApplication::setActiveWindow(&window);
    sheet->phoneLoginBtnClick();
    // 0.05 s is enough for the screen to be up but short of the 0.12 s after which it takes the
    // caret, so the password field is chosen first. The second that follows carries the clock past
    // that moment.
    clock.advance(0.05);
    auto *login = presentedScreen<ZVPhoneLoginViewController>(sheet);
    ASSERT_NE(login, nullptr);
    login->passField()->setFocus();
    clock.advance(1);
    EXPECT_TRUE(login->passField()->hasFocus());
}

TEST_F(LoginScreens, APasswordResetFromPhoneLoginLeavesTheUserLoggedOut) {
    ZVLoginPanelViewController *sheet = raise();
    sheet->phoneLoginBtnClick();
    clock.advance(1);
    auto *login = presentedScreen<ZVPhoneLoginViewController>(sheet);
    ASSERT_NE(login, nullptr);
    // Ten digits, one short, so the form refuses them itself.
    login->phoneField()->setPhoneNumString(QStringLiteral("1380000000"));
    login->loginBtnClick();
    EXPECT_TRUE(toastShown(QStringLiteral("手机号码不正确")));

    login->fogetPassClick();
    clock.advance(1);
    auto *reset =
        qobject_cast<ZVPhoneBindPassViewController *>(login->navigationController()->topViewController());
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->title(), QStringLiteral("重置密码"));
    reset->phoneField()->setPhoneNumString(SandboxSessions::kSampleMobile);
    reset->checkCodeBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reset->checkCodeBtn()->isEnabled(); }, 10000));
    EXPECT_EQ(log().entries(QStringLiteral("/passport/user/getVerifyCode")).last().params.value("business"),
              QStringLiteral("2"));
    reset->checkCodeTield()->setText(sessions().smsCode(SandboxSessions::kSampleMobile, QStringLiteral("2")));
    reset->passField()->setText(QStringLiteral("newpass1"));
    reset->doneBtnClick();
    EXPECT_TRUE(toastShown(QStringLiteral("重置密码成功")));
    clock.advance(1);
    // The reset returns to the same login screen object and not to a new one, which is why login
    // can be used again below.
    EXPECT_EQ(login->navigationController()->topViewController(), login);
    EXPECT_FALSE(UserViewModel::sharedInstance().isLogin());
    EXPECT_EQ(login->phoneField()->phoneNumString(), SandboxSessions::kSampleMobile)
        << "the form comes back with the number the password was reset for";

    // Only the password is entered, since the number is already there. Logging in with it proves
    // that the service stored the new password.
    login->passField()->setText(QStringLiteral("newpass1"));
    login->loginBtnClick();
    waitForLogin();
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(dismissals, 1);
}
