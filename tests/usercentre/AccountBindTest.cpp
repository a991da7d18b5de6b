// The account screen: shaping the list, the cells, and binding a phone or an outside account
// against the stand-in service.
#include "StandInFixture.h"
#include "ToastWait.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVLoadStatusView.h"
#include "platform/foundation/ManualClock.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/AccountBindCells.h"
#include "usercentre/ZVAccountBindViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zorvtest::toastShown;

// A social backend for the shaping test: it answers from a fixed list which apps are installed.
// Its authorize() drops the completion without calling it, so it suits only tests that start no
// authorisation.
class Apps : public SocialBackend {
public:
    explicit Apps(QList<App> apps) : m_apps(std::move(apps)) {}
    bool isInstalled(App app) const override { return m_apps.contains(app); }
    void authorize(const QString &, QWidget *, AuthorizeCompletion) override {}

private:
    QList<App> m_apps;
};

// Builds one bind_list entry of the server's answer. An empty platform marks the phone entry,
// while the others carry an app's code such as "wx". The title merely repeats the platform, as
// shape() does not read it.
QJsonObject row(const char *platform, bool bound, const char *bindId = "") {
    return {{"platform", platform}, {"is_bind", bound}, {"bind_id", bindId}, {"title", platform}};
}

// Each section as "platform:bind_id:bound" rows.
QStringList shape(const AccountBindViewModel &model) {
    QStringList out;
    for (const auto &section : model.dataSource()) {
        QStringList rows;
        for (const auto &r : section)
            rows << QStringLiteral("%1:%2:%3").arg(r->platform(), r->bind_id()).arg(r->is_bind() ? 1 : 0);
        // One string per section, so both the split into sections and the order of rows count in a
        // comparison. A section without rows would show up as an empty string, which differs from
        // having no section at all.
        out << rows.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

TEST(AccountBindShaping, PhoneAndPasswordRowsThenTheInstalledAppsInTheServersOrder) {
    using App = SocialBackend::App;
    // In the first case the server sends wb, phone, qq, wx. The phone moves to a section of its
    // own and gains a "secret" row with the same number, while the rest stay wb, qq, wx whatever
    // the order of the installed list. An unbound phone gets no "secret" row, and an account whose
    // app is not installed is dropped even when bound, as wx:W is in the third case.
    const struct {
        const char *what;
        QList<App> installed;
        QJsonArray list;
        QStringList sections;
    } cases[] = {
        {"bound phone, all apps",
         {App::WeChat, App::QQ, App::Weibo},
         {row("wb", false), row("", true, "13800000000"), row("qq", true, "Q"), row("wx", false)},
         {":13800000000:1 secret:13800000000:1", "wb::0 qq:Q:1 wx::0"}},
        {"unbound phone, no app", {}, {row("", false), row("wx", false)}, {"::0"}},
        {"no phone entry: accounts first", {App::QQ}, {row("qq", false), row("wx", true, "W")}, {"qq::0"}},
        {"unknown platform dropped", {App::WeChat}, {row("fb", true, "F"), row("wx", true, "W")}, {"wx:W:1"}},
        {"nothing", {App::WeChat}, {}, {}},
    };
    for (const auto &c : cases) {
        // Set before the model exists, so that its shaping sees this case's apps and not those of
        // the case before.
        ShareService::shared().setSocialBackend(std::make_shared<Apps>(c.installed));
        AccountBindViewModel model;
        model.handleResponsedData({{"bind_list", c.list}});
        EXPECT_EQ(shape(model), c.sections) << c.what;
    }
    // The service is shared, so the last case's backend is taken out again. Left in place, its
    // one-app list and its silent authorize() would reach later tests in the same process.
    ShareService::shared().setSocialBackend(nullptr);

    // Only the eleven-character number is masked: 138, four stars, then 0000. Ten digits, an empty
    // id and a nickname come back unchanged.
    const struct {
        const char *in, *out;
    } masks[] = {{"13800000000", "138****0000"}, {"1380000000", "1380000000"}, {"", ""}, {"小鱼", "小鱼"}};
    for (const auto &m : masks)
        EXPECT_EQ(ZVAccountBindModel::maskedBindId(QString::fromUtf8(m.in)), QString::fromUtf8(m.out));
}

TEST(AccountBindShaping, CellsShowStatusColourArrowAndTrailing) {
    auto model = std::make_shared<ZVAccountBindModel>();
    // The first style shows a bound phone as its masked number and an unbound one in orange. The
    // second keeps grey in both states and puts the bind_id in brackets as the nickname, with an
    // empty id giving no brackets. A bound row has no arrow, except "secret", which still leads
    // somewhere.
    const struct {
        bool second;
        const char *platform, *bindId;
        bool bound;
        const char *status;
        QColor colour;
        bool arrow;
        const char *nick;
    } cases[] = {
        {false, "secret", "13800000000", true, "修改", QColor(246, 146, 0), true, ""},
        {false, "", "13800000000", true, "138****0000", QColor(153, 153, 153), false, ""},
        {false, "", "", false, "未绑定", QColor(246, 146, 0), true, ""},
        {true, "wx", "小鱼", true, "已绑定", QColor(153, 153, 153), false, "(小鱼)"},
        {true, "qq", "", true, "已绑定", QColor(153, 153, 153), false, ""},
        {true, "wb", "", false, "未绑定", QColor(153, 153, 153), true, ""},
    };
    for (const auto &c : cases) {
        // The model is shared by the cases, so all three fields are set each time; one left out
        // would keep the previous case's value. The cell is built afresh.
        model->setPlatform(QString::fromLatin1(c.platform));
        model->setBind_id(QString::fromUtf8(c.bindId));
        model->setIs_bind(c.bound);
        std::unique_ptr<AccountBindCell> cell;
        if (c.second)
            cell = std::make_unique<AccountBindSecondStyleCell>();
        else
            cell = std::make_unique<AccountBindFirstStyleCell>();
        cell->setModel(model);
        EXPECT_EQ(cell->statusLabel()->text(), QString::fromUtf8(c.status)) << c.status;
        EXPECT_EQ(cell->statusLabel()->textColor(), c.colour) << c.status;
        EXPECT_EQ(cell->accessoryType() == ui::TableViewCell::Accessory::DisclosureIndicator, c.arrow)
            << c.status;
        EXPECT_EQ(cell->statusLabelTrailing(), c.arrow ? -13 : 7) << c.status;
        if (c.second) {
            // The nickname label exists only in the second style. The same flag chose the class
            // above, which is what makes the static_cast valid.
            EXPECT_EQ(static_cast<AccountBindSecondStyleCell *>(cell.get())->nickNameLabel()->text(),
                      QString::fromUtf8(c.nick));
        }
    }
}

namespace {

class AccountScreen : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        nav = new ui::NavigationController(new ui::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    // Returns once the table has a section, whether its rows were loaded or cached. The check is
    // an EXPECT because ASSERT cannot be used in a function that returns a value, so after a
    // timeout the test goes on with an empty screen.
    ZVAccountBindViewController *open() {
        auto *screen = new ZVAccountBindViewController;
        nav->pushViewController(screen, false);
        clock.advance(1);
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->tableView()->sectionCount() > 0; }, 10000));
        return screen;
    }
    // Gives "(none)" when there is no account cell at that place, so a comparison fails with
    // readable text and the call can be polled while the table reloads.
    QString status(ZVAccountBindViewController *screen, int section, int row) {
        auto *cell = qobject_cast<AccountBindCell *>(screen->tableView()->cellAt({section, row}));
        return cell ? cell->statusLabel()->text() : QStringLiteral("(none)");
    }
    // Agrees to the newest visible alert by clicking a button other than cancel: index 1 if cancel
    // is 0, otherwise index 0. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void authorise() {
        ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 2000));
        ui::AlertBase *sheet = ui::AlertBase::visibleAlerts().last();
        sheet->clickButtonAtIndex(sheet->cancelButtonIndex() == 0 ? 1 : 0);
    }

    ui::NavigationController *nav = nullptr;
};

} // namespace

TEST_F(AccountScreen, ABoundPhoneShowsMaskedWithThePasswordRowThatOpensTheLockedReset) {
    logInWithPhone();
    ZVAccountBindViewController *screen = open();
    ASSERT_EQ(screen->tableView()->sectionCount(), 2);
    EXPECT_EQ(status(screen, 0, 0), QStringLiteral("138****0000"));
    EXPECT_EQ(status(screen, 0, 1), QStringLiteral("修改"));
    EXPECT_EQ(screen->tableView()->rowCount(1), 3);

    screen->tableViewDidSelectRowAtIndexPath({0, 0}); // the number itself does nothing
    // Gives an unwanted push the time to show itself before the top screen is checked.
    clock.advance(1);
    EXPECT_EQ(nav->topViewController(), screen);
    screen->tableViewDidSelectRowAtIndexPath({0, 1});
    clock.advance(1);
    auto *reset = qobject_cast<ZVPhoneBindPassViewController *>(nav->topViewController());
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->type(), 2);
    EXPECT_EQ(reset->phoneField()->text(), SandboxSessions::kSampleMobile);
    EXPECT_FALSE(reset->phoneField()->isEnabled());
    // Qt gives keyboard focus only within the active window, so the check is waived where the
    // window system has not activated this one.
    EXPECT_TRUE(reset->checkCodeTield()->hasFocus() || !window.isActiveWindow());
}

TEST_F(AccountScreen, BindingAPhoneToTheWechatUserReloadsTheListAndTheStoredRecord) {
    logInWithWechat();
    ZVAccountBindViewController *screen = open();
    EXPECT_EQ(status(screen, 0, 0), QStringLiteral("未绑定"));
    EXPECT_EQ(status(screen, 1, 0), QStringLiteral("已绑定"));

    screen->tableViewDidSelectRowAtIndexPath({0, 0});
    clock.advance(1);
    auto *bind = qobject_cast<ZVPhoneBindPassViewController *>(nav->topViewController());
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->title(), QStringLiteral("绑定手机"));
    bind->phoneField()->setPhoneNumString(QStringLiteral("13700001111"));
    bind->checkCodeBtnClick();
    // The disabled button is the sign that the code request was answered. Only then is there a log
    // entry for last() and a code for smsCode() to find.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bind->checkCodeBtn()->isEnabled(); }, 10000));
    EXPECT_EQ(
        server.http().requestLog().entries("/passport/user/getVerifyCode").last().params.value("business"),
        QStringLiteral("5"));
    // The code is looked up by number and business, so the "5" here has to match the one the form
    // sent.
    bind->checkCodeTield()->setText(SandboxSessions::of(server).smsCode("13700001111", "5"));
    bind->passField()->setText(QStringLiteral("fish123"));
    bind->doneBtnClick();
    // The test pops nothing itself: the form leaves once the bind succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->topViewController() == screen; }, 10000));
    clock.advance(1);
    EXPECT_EQ(status(screen, 0, 0), QStringLiteral("137****1111"));
    EXPECT_EQ(status(screen, 0, 1), QStringLiteral("修改"));
    // Nothing above has waited for the stored user record, so it is polled apart from the list.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return UserViewModel::sharedInstance().curUserAll()->user()->mobile() ==
                   QStringLiteral("13700001111");
        },
        10000));
}

TEST_F(AccountScreen, BindingOutsideAccountsRefusesOneBoundElsewhere) {
    logInWithPhone();
    ZVAccountBindViewController *screen = open();
    // WeChat's stand-in account belongs to the WeChat sample user.
    screen->tableViewDidSelectRowAtIndexPath({1, 0});
    authorise();
    EXPECT_TRUE(toastShown(QStringLiteral("该帐号已绑定其他用户")));
    // Read after the refusal's toast, so the answer has been handled and the row has had its
    // chance to change wrongly.
    EXPECT_EQ(status(screen, 1, 0), QStringLiteral("未绑定"));

    screen->tableViewDidSelectRowAtIndexPath({1, 1});
    authorise();
    // ASSERT, because the lines below read the cell and the request of a bind that worked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status(screen, 1, 1) == QStringLiteral("已绑定"); }, 10000));
    auto *qq = qobject_cast<AccountBindSecondStyleCell *>(screen->tableView()->cellAt({1, 1}));
    EXPECT_EQ(qq->nickNameLabel()->text(), QStringLiteral("(QQ玩家)"));
    // last() takes the newest bind request, the QQ one, whatever the WeChat attempt left in the
    // log.
    const QJsonObject sent = server.http().requestLog().entries("/passport/user/thirdBind").last().params;
    EXPECT_EQ(sent.value("platform").toString(), QStringLiteral("qq"));
    EXPECT_EQ(sent.value("nick_name").toString(), QStringLiteral("QQ玩家"));
    // Binding an outside account must leave the phone number in the session's user record.
    EXPECT_EQ(UserViewModel::sharedInstance().curUserAll()->user()->mobile(), SandboxSessions::kSampleMobile);
}

TEST_F(AccountScreen, OfflineTheCachedListIsTheSameUsersOnly) {
    logInWithPhone();
    ZVAccountBindViewController *first = open();
    ASSERT_EQ(status(first, 0, 0), QStringLiteral("138****0000"));
    nav->popViewControllerAnimated(false);

    SandboxFaults::Fault down;
    down.path = QStringLiteral("/passport/user/getBindList");
    down.kind = SandboxFaults::Kind::Status;
    // Two failures for the next two openings: the same user's, which falls back on the cached
    // list, and the other user's, which has none. The tap on the overlay makes the third request,
    // which gets through.
    down.count = 2;
    server.http().faults().add(down);
    ZVAccountBindViewController *again = open(); // the same user: the last list
    EXPECT_EQ(status(again, 0, 0), QStringLiteral("138****0000"));
    nav->popViewControllerAnimated(false);

    UserViewModel::sharedInstance().logout();
    logInWithWechat();
    // Pushed by hand, since open() would wait for a section that must not appear here.
    auto *other = new ZVAccountBindViewController;
    nav->pushViewController(other, false);
    clock.advance(1);
    ZVLoadStatusView *overlay = KQLoadStatus::statusView(other->tableView());
    ASSERT_NE(overlay, nullptr);
    // Waiting for the failure comes first: before the answer an empty table would prove nothing
    // about the cache.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->status() == ZVLoadStatusFail; }, 10000));
    EXPECT_EQ(other->tableView()->sectionCount(), 0);
    // A tap on the failed overlay loads again.
    overlay->statusLabelTapped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->tableView()->sectionCount() == 2; }, 10000));
    // An unbound phone shows that this is the WeChat user's own list and not the earlier
    // 138****0000.
    EXPECT_EQ(status(other, 0, 0), QStringLiteral("未绑定"));
}
