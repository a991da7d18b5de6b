// The profile table, its sheets and the self-description editor: the save rules, the starting age,
// the description's cut, and saves against the stand-in service.
#include "../usercentre/StandInFixture.h"
#include "ToastWait.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "platform/imagepicker/ImagePicker.h"
#include "platform/ui/controllers/NavigationController.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/ZVUserDescViewController.h"
#include "usercentre/ZVUserInfoController.h"
#include "usercentre/ZVUserInfoEditController.h"

#include <QDate>
#include <QInputMethodEvent>
#include <QTemporaryDir>

namespace {

using zorvtest::toastShown;
using Decision = ZVUserInfoController::SaveDecision;

// The request counts and the injected fault both go by this path. The count of 1 after a real save
// also vouches for the counts of 0 before it, which a wrong path would satisfy too.
const QString kUpdatePath = QStringLiteral("/passport/user/updateUserProfile");

// A key missing from the params means the field was not touched, while nick_name present with a
// null value means it was emptied. An emptied name outranks other changes: with gender 1 chosen as
// well, the decision is still AskForName.
TEST(UserInfoRules, SaveDecision) {
    const struct {
        const char *name;
        QVariantMap params;
        Decision decision;
    } cases[] = {
        {"nothing changed", {}, Decision::Pop},
        {"name emptied", {{"nick_name", QVariant()}}, Decision::AskForName},
        {"name emptied, gender chosen", {{"nick_name", QVariant()}, {"gender", 1}}, Decision::AskForName},
        {"name typed", {{"nick_name", "新名字"}}, Decision::Send},
        {"gender only", {{"gender", 2}}, Decision::Send},
        {"picture only", {{"avatar", QByteArray("jpeg")}}, Decision::Send},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZVUserInfoController::saveDecision(c.params), c.decision) << c.name;
}

// An age already chosen on the screen wins over the stored one (40 over 31), and a stored 0 counts
// as no age and starts at 20.
TEST(UserInfoRules, StartingAgeAndTheAgeSheet) {
    const struct {
        QVariantMap params;
        qint64 userAge, start;
    } cases[] = {{{}, 0, 20}, {{}, 31, 31}, {{{"age", 40}}, 31, 40}, {{{"age", 40}}, 0, 40}};
    for (const auto &c : cases)
        EXPECT_EQ(ZVUserInfoController::startingAge(c.params, c.userAge), c.start) << c.userAge;

    const int year = QDate::currentDate().year();
    for (qint64 start : {0, -3, 35}) {
        SCOPED_TRACE(start);
        // The sheet is never presented, so the test owns it. A new one for each start keeps the
        // dates set in one pass out of the next.
        std::unique_ptr<ZVUserInfoEditController> sheet(
            ZVUserInfoEditController::instanceForAgeSelect([](qint64) {}, start));
        sheet->view();
        // Both 0 and -3 fall back to 20, while 35 stands and puts the picker on 1 January 35 years
        // ago.
        const qint64 shown = start <= 0 ? 20 : start;
        EXPECT_EQ(sheet->age(), shown);
        EXPECT_EQ(sheet->ageDatePicker()->date(), QDate(year - int(shown), 1, 1));
        // Any day of a year gives the same age; no date after today, none more than 100 years back.
        sheet->ageDatePicker()->setDate(QDate(year - 30, 12, 31));
        EXPECT_EQ(sheet->age(), 30);
        sheet->ageDatePicker()->setDate(QDate(year + 5, 1, 1));
        EXPECT_EQ(sheet->age(), 0);
        sheet->ageDatePicker()->setDate(QDate(year - 300, 6, 1));
        EXPECT_EQ(sheet->age(), 100);
    }
}

// Length is counted in UTF-16 units. After 28 letters an emoji ends exactly at 30 and stays, with
// 0 left; after 29 it would end at 31, and half a pair is no character, so all of it goes and 1 is
// left.
TEST(UserDescRules, CutAndCounter) {
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units
    const struct {
        const char *name;
        QString text, cut;
        QString counter;
    } cases[] = {
        {"empty", "", "", "30"},
        {"exactly 30", QString(30, 'a'), QString(30, 'a'), "0"},
        {"31 cut to 30", QString(31, 'a'), QString(30, 'a'), "0"},
        {"emoji ending at 30 kept", QString(28, 'a') + emoji, QString(28, 'a') + emoji, "0"},
        {"emoji across 30 dropped whole", QString(29, 'a') + emoji, QString(29, 'a'), "1"},
        {"ideographs", QString(12, QChar(0x4F60)), QString(12, QChar(0x4F60)), "18"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cut = ZVUserDescViewController::cutText(c.text);
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(QString::number(ZVUserDescViewController::remainingCount(cut.size())), c.counter);
    }
    EXPECT_EQ(ZVUserDescViewController::remainingCount(45), 0)
        << "a long stored text never shows a huge number";
}

// A logged-in user and a stack with a plain root controller: an opened screen is the second entry,
// so a stack size of 1 means that the screen has closed.
class UserInfo : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        logInWithPhone();
        nav = new ui::NavigationController(new ui::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // The chosen picture and the current user are shared state that outlives the fixture, so
        // both are reset or they would leak into the next test.
        ImagePicker::setChosenFileForTesting(std::nullopt);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        StandInFixture::TearDown();
    }
    template <class T> T *open() {
        auto *screen = new T;
        nav->pushViewController(screen, false);
        clock.advance(1);
        return screen;
    }
    // Asks the shared model afresh on each call, so a check after a save sees the user held then.
    // It needs a logged-in user, which SetUp provides.
    std::shared_ptr<UserItem> user() const { return UserViewModel::sharedInstance().curUserAll()->user(); }

    ui::NavigationController *nav = nullptr;
};

// Three saves in a row: untouched, with the name emptied, and with real changes. The last two
// share one screen, so the refused save must leave it usable.
TEST_F(UserInfo, SaveRefusesAnEmptyNameThenSendsTheChanges) {
    ZVUserInfoController *screen = open<ZVUserInfoController>();
    EXPECT_EQ(screen->nameTextField()->text(), user()->nick_name());
    server.requestLog().clear();

    // Untouched: back without a request.
    screen->saveClick();
    clock.advance(1);
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().first());
    EXPECT_EQ(server.requestLog().count(kUpdatePath), 0);

    screen = open<ZVUserInfoController>();
    screen->nameTextField()->setFocus();
    screen->nameTextField()->selectAll();
    QTest::keyClick(screen->nameTextField(), Qt::Key_Backspace);
    screen->saveClick();
    EXPECT_TRUE(toastShown(QStringLiteral("请输入昵称")));
    // The window's own focus widget is asked because hasFocus() also needs the window to be
    // active, which a test run may not grant.
    EXPECT_EQ(screen->nameTextField()->window()->focusWidget(), screen->nameTextField());
    EXPECT_EQ(server.requestLog().count(kUpdatePath), 0);

    QTest::keyClicks(screen->nameTextField(), QStringLiteral("Zorvfan"));
    // The argument is a row, not the stored value: row 1 shows 女 and is saved as gender 2.
    screen->genderSelected(1);
    EXPECT_EQ(screen->genderLabel()->text(), QStringLiteral("女"));
    screen->ageSelected(33);
    EXPECT_EQ(screen->ageLabel()->text(), QStringLiteral("33岁"));
    screen->saveClick();
    EXPECT_TRUE(toastShown(QStringLiteral("个人信息修改成功")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->viewControllers().size() == 1; }, 5000));
    // Name, gender and age travel together in a single request.
    EXPECT_EQ(server.requestLog().count(kUpdatePath), 1);
    EXPECT_EQ(user()->nick_name(), QStringLiteral("Zorvfan"));
    EXPECT_EQ(user()->gender(), 2);
    EXPECT_EQ(user()->age(), 33);
}

TEST_F(UserInfo, ATransportFailureSaysSoAndKeepsTheScreen) {
    ZVUserInfoController *screen = open<ZVUserInfoController>();
    SandboxFaults::Fault fault;
    fault.path = kUpdatePath;
    fault.kind = SandboxFaults::Kind::Status;
    fault.status = 502;
    server.http().faults().add(fault);
    screen->genderSelected(0);
    screen->saveClick();
    EXPECT_TRUE(toastShown(QStringLiteral("网络异常，请稍后重试")));
    EXPECT_EQ(nav->topViewController(), screen);
    // Row 0 is kept as gender 1. The choice survives the failure, so saving again still has
    // something to send.
    EXPECT_EQ(screen->params().value("gender").toInt(), 1);
}

// The file is named as a PNG but holds plain text, so its name alone must not get it accepted. No
// avatar may remain in the params, or the next save would send it.
TEST_F(UserInfo, AnUnreadablePictureSaysSo) {
    QTemporaryDir dir;
    const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
    QFile file(notPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the text to disk before the picker reads the file.
    file.close();
    ImagePicker::setChosenFileForTesting(notPicture);
    ZVUserInfoController *screen = open<ZVUserInfoController>();
    screen->didSelectRow(0);
    clock.advance(1);
    auto *source = qobject_cast<ZVUserInfoEditController *>(screen->presentedViewController());
    ASSERT_NE(source, nullptr);
    source->sheetTap(300); // the photo library
    EXPECT_TRUE(toastShown(QStringLiteral("无法读取这张图片")));
    EXPECT_FALSE(screen->params().contains("avatar"));
}

TEST_F(UserInfo, DescriptionCutsAfterCompositionAndSaves) {
    // Set before the screen opens, since the editor takes its text from the user then.
    user()->setDetail(QString(40, 'x')); // stored before the limit: shown whole, counter 0
    ZVUserDescViewController *screen = open<ZVUserDescViewController>();
    EXPECT_EQ(screen->introduceTextView()->toPlainText().size(), 40);
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("0"));

    screen->introduceTextView()->setPlainText(QString(28, 'a'));
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("2"));
    screen->introduceTextView()->setFocus();
    // setPlainText leaves the cursor at the start, where the committed text would push letters off
    // the end instead of being cut itself.
    screen->introduceTextView()->moveCursor(QTextCursor::End);
    // While composing nothing is cut; the committed text is.
    QInputMethodEvent composing(QStringLiteral("nihao"), {});
    QApplication::sendEvent(screen->introduceTextView(), &composing);
    EXPECT_EQ(screen->introduceTextView()->toPlainText(), QString(28, 'a'));
    QInputMethodEvent commit;
    // 28 letters and 3 ideographs make 31, so the last ideograph is dropped and the counter
    // reaches 0.
    commit.setCommitString(QStringLiteral("你好吗"));
    QApplication::sendEvent(screen->introduceTextView(), &commit);
    EXPECT_EQ(screen->introduceTextView()->toPlainText(), QString(28, 'a') + QStringLiteral("你好"));
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("0"));

    // A paste is cut at once.
    screen->introduceTextView()->selectAll();
    // 4 + 40 = 44 characters replace the selection, and 30 remain.
    screen->introduceTextView()->insertPlainText(QStringLiteral("爱看直播") + QString(40, 'b'));
    EXPECT_EQ(screen->introduceTextView()->toPlainText().size(), 30);

    screen->introduceTextView()->setPlainText(QStringLiteral("只看主机游戏"));
    server.requestLog().clear();
    screen->saveBtnClick();
    EXPECT_TRUE(toastShown(QStringLiteral("个人介绍修改成功")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->viewControllers().size() == 1; }, 5000));
    EXPECT_EQ(user()->detail(), QStringLiteral("只看主机游戏"));
    // A new screen shows that the text was stored with the user, not just left in the old editor.
    ZVUserDescViewController *again = open<ZVUserDescViewController>();
    EXPECT_EQ(again->introduceTextView()->toPlainText(), QStringLiteral("只看主机游戏"));
}

} // namespace
