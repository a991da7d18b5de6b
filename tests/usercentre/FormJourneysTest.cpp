// Journeys through the forms and sheets as a user makes them: only the finger on the phone's screen
// and the emulated keyboard's keys, against the stand-in service. After each one no dimmed layer or
// sheet is left, and a tap on the tab bar switches tabs.
#include "JourneyFixture.h"
#include "ToastWait.h"

#include "app/ZVRedBadgeView.h"
#include "app/net/ZVJSONMapper.h"
#include "app/push/PushHandler.h"
#include "app/session/AnchorItem.h"
#include "app/settings/ZVUtil.h"
#include "app/ui/RFTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PickerWheel.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/AnchorTableHeadView.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/ProfileHeadView.h"
#include "usercentre/ProfileNavigationView.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVFeedbackViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVPhoneTextField.h"
#include "usercentre/ZVRegisterSecondViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using zorvtest::toastShown;

TEST_F(Journey, TheAvatarFromTheAlbumIsSavedInOneUpload) {
    logInWithPhone();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("me.jpg"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 200));
    ASSERT_TRUE(picture.save(file, "JPEG"));
    ImagePicker::setChosenFileForTesting(file);

    ZVUserInfoController *info = openUserInfo();
    ASSERT_NE(info, nullptr);
    tap(QStringLiteral("头像"));
    tap(QStringLiteral("从相册选择"));
    ASSERT_TRUE(waitUntil([&] { return info->params().contains("avatar"); }));
    const QByteArray jpeg = info->params().value("avatar").toByteArray();
    settle();
    EXPECT_EQ(FadeAnimator::dimmingView(&window), nullptr) << "the source sheet's dimming stayed";

    server.requestLog().clear();
    tap(QStringLiteral("保存"));
    EXPECT_TRUE(toastShown(QStringLiteral("个人信息修改成功")));
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/updateUserProfile")));
    ASSERT_TRUE(waitUntil([&] {
        return UserViewModel::sharedInstance().curUserAll()->user()->avatar().contains(
            "/static/upload/avatar/");
    }));
    // The stand-in keeps the very picture the screen encoded.
    QNetworkAccessManager net;
    QNetworkReply *reply =
        net.get(QNetworkRequest(QUrl(UserViewModel::sharedInstance().curUserAll()->user()->avatar())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->readAll(), jpeg);
    reply->deleteLater();
    expectNothingTraps();
}

// The album opens on the user's pictures (or home), not where the program was started.
TEST_F(Journey, TheAlbumOpensOnTheUsersPictures) {
    logInWithPhone();
    ZVUserInfoController *info = openUserInfo();
    ASSERT_NE(info, nullptr);
    tap(QStringLiteral("头像"));
    tap(QStringLiteral("从相册选择"));
    QPointer<QFileDialog> chooser;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                chooser = dialog;
        return chooser != nullptr;
    }));
    const QString opened = chooser->directory().absolutePath();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(opened, QDir(pictures).exists() ? QDir(pictures).absolutePath() : QDir::home().absolutePath());
    EXPECT_NE(opened, QDir::currentPath());
    chooser->reject();
    settle();
    EXPECT_FALSE(info->params().contains("avatar"));
    info->navigationController()->popToRootViewControllerAnimated(false);
    settle();
}

TEST_F(Journey, TheCameraIsMissingThenTheGenderChanges) {
    logInWithPhone();
    ZVUserInfoController *info = openUserInfo();
    ASSERT_NE(info, nullptr);
    tap(QStringLiteral("头像"));
    tap(QStringLiteral("拍照"));
    EXPECT_TRUE(toastShown(QStringLiteral("相机不可用")));
    tap(QStringLiteral("性别"));
    tap(QStringLiteral("女"));
    EXPECT_EQ(info->genderLabel()->text(), QStringLiteral("女"));
    EXPECT_EQ(info->params().value("gender").toInt(), 2);
    tap(QStringLiteral("保存"));
    EXPECT_TRUE(toastShown(QStringLiteral("个人信息修改成功")));
    EXPECT_TRUE(
        waitUntil([&] { return UserViewModel::sharedInstance().curUserAll()->user()->gender() == 2; }));
    expectNothingTraps();
}

// Registration typed on the keys: the phone number on the number pad, the code field taking the
// caret once the code is sent, the return keys moving on and sending step one; the age on the wheels.
TEST_F(Journey, RegisterByPhoneWithAnAge) {
    meTab();
    tap(QStringLiteral("点击登录"));
    tap(QStringLiteral("注册新帐号"));
    settle(1);
    type(QStringLiteral("13700000001"));
    int keyboardWentDown = 0;
    QObject watcher;
    NotificationCenter::defaultCenter().addObserver(&watcher, ui::kKeyboardWillHideNotification,
                                                    [&](const Notification &) { ++keyboardWentDown; });
    tap(QStringLiteral("获取验证码"));
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/getVerifyCode")));
    ASSERT_TRUE(codeFieldTakesTheCaret());
    EXPECT_EQ(keyboardWentDown, 0) << "the send-code button took the caret from the form";
    type(QStringLiteral("2468"));
    pressKey(QStringLiteral("下一项"));
    EXPECT_EQ(keyboard().returnKeyCaption(), QStringLiteral("完成"));
    type(QStringLiteral("zorv5678"));
    pressKey(QStringLiteral("完成"));
    ASSERT_TRUE(waitUntil([&] {
        return screen()->findChild<ZVRegisterSecondViewController *>() ||
               tabs->findChild<ZVRegisterSecondViewController *>();
    }));
    settle(1);

    tap(QStringLiteral("昵称"));
    type(QStringLiteral("newbie"));
    tap(QStringLiteral("年龄"));
    EXPECT_FALSE(keyboard().isVisible()) << "the age is chosen on wheels, not typed";
    auto *sheet = tabs->findChild<ZVUserInfoEditController *>();
    ASSERT_NE(sheet, nullptr);
    ui::PickerWheel *years = sheet->ageDatePicker()->yearWheel();
    Finger finger(screen(), &clock, 0.05);
    const QPointF middle = years->mapTo(screen(), QPointF(years->width() / 2.0, years->height() / 2.0));
    finger.dragAndHold(middle, QPointF(0, ui::PickerWheel::kRowHeight * 5), 20); // five years back: 25
    settle(2);
    EXPECT_EQ(sheet->age(), 25);
    tapAt(QPointF(187, 150)); // outside the sheet: the age is taken
    settle(1);
    EXPECT_TRUE(showing(QStringLiteral("25岁")));
    server.requestLog().clear();
    tap(QStringLiteral("注册"));
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/signUp")));
    ASSERT_TRUE(waitUntil([] { return UserViewModel::sharedInstance().isLogin(); }));
    const auto user = UserViewModel::sharedInstance().curUserAll()->user();
    EXPECT_EQ(user->nick_name(), QStringLiteral("newbie"));
    EXPECT_EQ(user->age(), 25);
    expectNothingTraps();
}

// Logging in on the emulated keys alone: the number pad, the letters with their digits page, and the
// password's return key that logs in.
TEST_F(Journey, LogInByTypingOnTheKeysAndTheReturnKey) {
    meTab();
    tap(QStringLiteral("点击登录"));
    tap(QStringLiteral("手机号登录"));
    settle(1);
    ASSERT_TRUE(keyboard().isVisible()) << "the number field takes the caret";
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::NumberPad);
    type(SandboxSessions::kSampleMobile); // the eleventh digit moves on to the password
    EXPECT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Letters);
    EXPECT_EQ(keyboard().returnKeyCaption(), QStringLiteral("完成"));
    QLineEdit *password = qobject_cast<QLineEdit *>(keyboard().input());
    ASSERT_NE(password, nullptr);
    // Back in the number, full or one digit short, its "下一项" moves on to the password.
    ZVPhoneTextField *number = nullptr;
    for (auto *field : screen()->findChildren<ZVPhoneTextField *>())
        if (field->isVisible())
            number = field;
    ASSERT_NE(number, nullptr);
    for (const bool shorten : {false, true}) {
        tapWidget(number);
        ASSERT_TRUE(waitUntil([&] { return keyboard().input() == number; }));
        if (shorten)
            pressKey(QStringLiteral("⌫"));
        pressKey(QStringLiteral("下一项"));
        EXPECT_TRUE(waitUntil([&] { return keyboard().input() == password; })) << "shortened: " << shorten;
    }
    tapWidget(number);
    pressKey(QStringLiteral("0"));
    tapWidget(password);
    ASSERT_TRUE(waitUntil([&] { return keyboard().input() == password; }));
    type(SandboxSessions::kSamplePassword);
    pressKey(QStringLiteral("完成"));
    ASSERT_TRUE(waitUntil([] { return UserViewModel::sharedInstance().isLogin(); }));
    expectNothingTraps();
    EXPECT_FALSE(keyboard().isVisible());
}

// The number typed on the pad and, as its eleventh digit hands the caret to the password, the
// finger already on its way to "下一项": the letters that took the pad's place (their "," lies
// there) type nothing, and the password logs in as it was typed.
TEST_F(Journey, TheNumberPadsNextKeyTappedAfterTheLastDigitLeavesThePasswordAlone) {
    meTab();
    tap(QStringLiteral("点击登录"));
    tap(QStringLiteral("手机号登录"));
    settle(1);
    type(SandboxSessions::kSampleMobile.chopped(1));
    ASSERT_TRUE(waitUntil([&] { return keyboardInSight(); }));
    auto onScreen = [&](const QString &caption) {
        return keyboard().panel()->mapTo(screen(), keyboard().keyFrame(caption).center());
    };
    const QPointF lastDigit = onScreen(SandboxSessions::kSampleMobile.right(1));
    const QPointF next = onScreen(QStringLiteral("下一项"));
    Finger finger(screen(), &clock);
    finger.tap(lastDigit);
    finger.tap(next);
    settle();
    auto *password = qobject_cast<QLineEdit *>(keyboard().input());
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QString());
    type(SandboxSessions::kSamplePassword);
    logInWithTheDoneKey(SandboxSessions::kSamplePassword);
    expectNothingTraps();
}

// A password change while logged in keeps this session: the next action needing it still works.
TEST_F(Journey, ChangingThePasswordKeepsTheSession) {
    logInWithPhone();
    ui::NavigationController *nav = meTab();
    auto *me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    tapWidget(me->profileHeaderView()->settingsBtn()); // the gear
    settle(1);
    tap(QStringLiteral("帐号与安全"));
    ASSERT_TRUE(waitUntil([&] { return showing(QStringLiteral("修改")); }));
    tap(QStringLiteral("修改"));
    auto *reset = qobject_cast<ZVPhoneBindPassViewController *>(nav->topViewController());
    ASSERT_NE(reset, nullptr);
    tap(QStringLiteral("获取验证码"));
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/getVerifyCode")));
    ASSERT_TRUE(codeFieldTakesTheCaret());
    type(QStringLiteral("2468"));
    pressKey(QStringLiteral("下一项"));
    type(QStringLiteral("zorv4321"));
    pressKey(QStringLiteral("完成"));
    EXPECT_TRUE(toastShown(QStringLiteral("重置密码成功")));

    // The next action that needs the session: follow an anchor.
    auto anchor = std::make_shared<AnchorItem>();
    anchor->setId(QStringLiteral("20005"));
    QPointer<ZVAnchorViewController> page = ZVAnchorViewController::showAnchor(anchor, nav, false);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return page && page->viewModel()->item() && page->viewModel()->item()->id() == "20005"; }));
    settle(1);
    ASSERT_TRUE(page) << "the anchor's page closed";
    server.requestLog().clear();
    QPointer<ui::Button> follow = page->anchorHeaderView()->followBtn();
    tapWidget(follow);
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/member/friends/follow")));
    EXPECT_TRUE(waitUntil([&] { return follow && follow->currentTitle() == QStringLiteral("已关注"); }));
    EXPECT_TRUE(UserViewModel::sharedInstance().isLogin()) << "the change kept this session";
    nav->popToRootViewControllerAnimated(false);
    expectNothingTraps();
}

// On a busy machine the answer to the code request comes after the user went on to the password:
// the caret stays there, and the rest of the password goes into the password.
TEST_F(Journey, ALateAnswerToTheCodeRequestLeavesTheCaretWhereTheUserPutIt) {
    logInWithPhone();
    ui::NavigationController *nav = meTab();
    auto *me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    tapWidget(me->profileHeaderView()->settingsBtn());
    settle(1);
    tap(QStringLiteral("帐号与安全"));
    ASSERT_TRUE(waitUntil([&] { return showing(QStringLiteral("修改")); }));
    tap(QStringLiteral("修改"));
    SandboxFaults::Fault late;
    late.path = QStringLiteral("/passport/user/getVerifyCode");
    late.kind = SandboxFaults::Kind::Delay;
    late.delay_ms = 1500;
    server.http().faults().add(late);
    tap(QStringLiteral("获取验证码"));
    ASSERT_TRUE(codeFieldTakesTheCaret()); // the code field has it as the screen appears
    type(QStringLiteral("2468"));
    pressKey(QStringLiteral("下一项"));
    type(QStringLiteral("zorv43"));
    auto *password = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(password, nullptr);
    auto *reset = qobject_cast<ZVPhoneBindPassViewController *>(nav->topViewController());
    ASSERT_NE(reset, nullptr);
    // The answer is in once the send-code button counts down.
    ASSERT_TRUE(waitUntil([&] { return !reset->checkCodeBtn()->isEnabled(); }));
    settle();
    EXPECT_TRUE(password->hasFocus());
    type(QStringLiteral("21"));
    pressKey(QStringLiteral("完成"));
    EXPECT_TRUE(toastShown(QStringLiteral("重置密码成功")));
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/resetPassword")));
    EXPECT_EQ(server.requestLog()
                  .entries(QStringLiteral("/passport/user/resetPassword"))
                  .last()
                  .params.value("password"),
              QStringLiteral("zorv4321"));
    nav->popToRootViewControllerAnimated(false);
    expectNothingTraps();
}

// A password change ends the account's sessions on other devices, and only those.
TEST_F(Journey, APasswordChangeEndsTheAccountsOtherSessions) {
    logInWithPhone();
    const auto elsewhere = UserViewModel::sharedInstance().curUserAll(); // another device's session
    logInWithPhone();
    const auto here = UserViewModel::sharedInstance().curUserAll();
    bool done = false;
    std::optional<ZVError> failure;
    UserViewModel::sharedInstance().getVerifyCodeWithPhone(
        SandboxSessions::kSampleMobile, QStringLiteral("2"),
        [&](const std::optional<ZVError> &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    done = false;
    UserViewModel::sharedInstance().resetPwd({{"mobile", SandboxSessions::kSampleMobile},
                                              {"password", "zorv4321"},
                                              {"sms_code", SandboxSessions::kSmsCode}},
                                             [&](const std::optional<ZVError> &error) {
                                                 failure = error;
                                                 done = true;
                                             });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_FALSE(failure.has_value());

    // This session goes on; the other one has to log in again.
    const auto stillValid = [&](const std::shared_ptr<UserAllItem> &session) {
        UserViewModel::sharedInstance().setCurUserAll(session);
        bool answered = false;
        std::optional<ZVError> refusal;
        UserViewModel::sharedInstance().getUserInfoForUserId(
            session->user()->id(),
            [&](const std::shared_ptr<UserAllItem> &, const std::optional<ZVError> &error) {
                refusal = error;
                answered = true;
            });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        settle();
        return !refusal.has_value() && UserViewModel::sharedInstance().isLogin();
    };
    EXPECT_TRUE(stillValid(here));
    EXPECT_FALSE(stillValid(elsewhere));
    EXPECT_TRUE(stillValid(here));
}

// The first column, from the left, of the widget's picture that holds ink (a pixel well off the white
// background) within the rows [top, bottom); -1 for none.
int firstInkColumn(QWidget *w, int top, int bottom) {
    const QImage image = w->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    for (int x = 0; x < image.width(); ++x)
        for (int y = int(top * ratio); y < std::min(image.height(), int(bottom * ratio)); ++y) {
            const QRgb p = image.pixel(x, y);
            if ((255 - qRed(p)) + (255 - qGreen(p)) + (255 - qBlue(p)) > 60)
                return int(x / ratio);
        }
    return -1;
}

// The feedback box is multi-line text: its return key says "换行" and breaks the line, and its
// placeholder and text start at the forms' 15-point edge.
TEST_F(Journey, TheFeedbackBoxBreaksLinesAndKeepsTheFormsEdge) {
    ui::NavigationController *nav = meTab();
    auto *me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    tapWidget(me->profileHeaderView()->settingsBtn());
    tap(QStringLiteral("意见反馈"));
    settle(1);
    auto *feedback = qobject_cast<ZVFeedbackViewController *>(nav->topViewController());
    ASSERT_NE(feedback, nullptr);
    RFTextView *box = feedback->contentTextView();
    // The first line's band, well inside the box.
    const int lineTop = 10, lineBottom = 40;
    const int placeholderInk = firstInkColumn(box, lineTop, lineBottom);
    EXPECT_GE(placeholderInk, 15);
    EXPECT_LE(placeholderInk, 17);

    tapWidget(box);
    ASSERT_TRUE(waitUntil([&] { return keyboard().input() == box && keyboardInSight(); }));
    EXPECT_EQ(keyboard().returnKeyCaption(), QStringLiteral("换行"));
    EXPECT_TRUE(keyboard().isReturnKeyEnabled()) << "a new line needs no text before it";
    type(QStringLiteral("ab"));
    pressKey(QStringLiteral("换行"));
    type(QStringLiteral("c"));
    settle();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab\nc"));
    EXPECT_EQ(nav->topViewController(), feedback) << "nothing was sent";

    tapWidget(feedback->feedbackBtn()); // the number check refuses and takes the caret away
    ui::endEditing(screen());
    settle();
    const int textInk = firstInkColumn(box, lineTop, lineBottom);
    EXPECT_GE(textInk, 15);
    EXPECT_LE(textInk, 17);
}

// A tap, or a click, into a password already typed puts the caret at its end: a backspace then
// erases the last of the dots in sight, and the login sends what the user meant.
TEST_F(Journey, APasswordKeepsItsCaretAtTheEndWhereverItIsTapped) {
    meTab();
    tap(QStringLiteral("点击登录"));
    tap(QStringLiteral("手机号登录"));
    settle(1);
    type(SandboxSessions::kSampleMobile); // the eleventh digit moves on to the password
    auto *password = qobject_cast<QLineEdit *>(keyboard().input());
    ASSERT_NE(password, nullptr);
    ASSERT_EQ(password->echoMode(), QLineEdit::Password);
    type(SandboxSessions::kSamplePassword + QStringLiteral("xy"));
    ASSERT_EQ(password->text().size(), SandboxSessions::kSamplePassword.size() + 2);
    // Among the dots: halfway between the text's start and the caret at its end.
    const auto amongTheDots = [&] {
        const QRect caret = password->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return QPoint((password->contentsRect().left() + caret.center().x()) / 2, password->height() / 2);
    };

    // The finger into the field that has the caret.
    tapAt(password->mapTo(screen(), QPointF(amongTheDots())));
    EXPECT_EQ(password->cursorPosition(), password->text().size());
    pressKey(QStringLiteral("⌫"));

    // A click from another field: the password takes the caret with the press.
    ZVPhoneTextField *number = nullptr;
    for (auto *field : screen()->findChildren<ZVPhoneTextField *>())
        if (field->isVisible())
            number = field;
    ASSERT_NE(number, nullptr);
    tapWidget(number);
    ASSERT_TRUE(waitUntil([&] { return keyboard().input() == number; }));
    QTest::mouseClick(password, Qt::LeftButton, Qt::NoModifier, amongTheDots());
    ASSERT_TRUE(waitUntil([&] { return keyboard().input() == password; }));
    EXPECT_EQ(password->cursorPosition(), password->text().size());
    pressKey(QStringLiteral("⌫"));

    server.requestLog().clear();
    logInWithTheDoneKey(SandboxSessions::kSamplePassword);
    expectNothingTraps();
}

// The red dots are the logged-in user's news: the app's push handler follows the login as at launch,
// and a logout takes them off the me tab, the tab bar and the stored copy a restart reads.
class DotsJourney : public Journey {
protected:
    void SetUp() override {
        ZVRedNotify *counters = PushHandler::sharedHandler().redNofity();
        ZVTabBarController::setRedNotifyProvider([counters]() -> QObject * { return counters; });
        Journey::SetUp();
        PushHandler::sharedHandler().registerNotification();
        PushHandler::sharedHandler().appBecomeActive(); // the launch's restore, done with
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(&PushHandler::sharedHandler());
        PushHandler::sharedHandler().handleRedDot(ZVPushModel{});
        Journey::TearDown();
        ZVTabBarController::setRedNotifyProvider({});
    }
};

TEST_F(DotsJourney, ALogoutClearsTheUsersRedDots) {
    logInWithPhone();
    ui::NavigationController *nav = meTab();
    auto *me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    PushHandler::sharedHandler().handlePushWith({{"notify_sys", 3}, {"notify_broadcast", 2}}, true);
    settle();
    const QList<QWidget *> dots{me->profileHeaderView()->redBadgeView(),
                                me->profileNavigationView()->redBadgeView(), tabs->redDot()};
    for (QWidget *dot : dots) {
        ASSERT_NE(dot, nullptr);
        EXPECT_TRUE(dot->isVisible()) << qPrintable(dot->parentWidget()->metaObject()->className());
    }

    tapWidget(me->profileHeaderView()->settingsBtn());
    tap(QStringLiteral("退出登录"));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == me; })) << "settings goes with the user";
    settle();
    ASSERT_FALSE(UserViewModel::sharedInstance().isLogin());
    for (QWidget *dot : dots)
        EXPECT_FALSE(dot->isVisible()) << qPrintable(dot->parentWidget()->metaObject()->className());
    const auto stored = ZVJSONMapper::unarchive<ZVRedNotify>(
        ZVUtil::prefForKey(PushHandler::kRedNotifyPreferenceKey).toByteArray());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->notify_sys(), 0);
    EXPECT_EQ(stored->notify_broadcast(), 0);
    EXPECT_EQ(stored->notify_sysandbroadcast(), 0);
    expectNothingTraps();
}

} // namespace
