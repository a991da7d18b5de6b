// The me tab: the header's texts, the login-state geometry, page switching and the red dots,
// driven in the phone window against the stand-in service.
#include "../ui/Finger.h"
#include "../usercentre/StandInFixture.h"

#include "app/ZVTabBarController.h"
#include "app/net/ZVJSONMapper.h"
#include "app/push/PushHandler.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/BlurCache.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/ProfileHeadView.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVProfileViewController.h"
#include "usercentre/ZVSystemMsgViewController.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Maps a JSON literal with the app's own mapper, so the tests use the service's field names. Text
// that does not parse becomes an empty object and raises no error here, so a slip in a literal
// shows only in the checks.
std::shared_ptr<UserAllItem> record(const char *json) {
    return ZVJSONMapper::modelWithJSON<UserAllItem>(QJsonDocument::fromJson(json).object());
}

// Builds the real tab bar in the phone window and picks out the me tab's screen, which the tests
// then drive through its own widgets. The three pointers lead into that one tree of controllers
// and are not deleted here.
class Profile : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        // The counters sit in a shared handler and may hold values from an earlier test, so they
        // are zeroed before the tab that shows them is built.
        PushHandler::sharedHandler().redNofity()->setNotify_sys(0);
        PushHandler::sharedHandler().redNofity()->setNotify_broadcast(0);
        tabs = new ZVTabBarController;
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        tabs->setSelectedIndex(3);
        clock.advance(1);
        nav = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them.
        ASSERT_NE(nav, nullptr);
        me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
        ASSERT_NE(me, nullptr);
        me->view()->layout();
    }
    void TearDown() override {
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        StandInFixture::TearDown();
    }
    // The pages lie side by side: offset 0 is the following page and one full width is the history
    // page.
    qreal pagerX() const { return me->scrollView()->contentOffset().x(); }
    qreal width() const { return ui::bounds(me->scrollView()).width(); }
    // Forty steps of 0.05 s make 2 s in all. Small steps let an animation pass through its middle
    // states, which one long jump might skip.
    void settle() {
        for (int i = 0; i < 40; ++i)
            clock.advance(0.05);
    }

    ZVTabBarController *tabs = nullptr;
    ui::NavigationController *nav = nullptr;
    ZVProfileViewController *me = nullptr;
};

TEST(ProfileHead, TextsFollowTheRecord) {
    // The amounts sit around the point where the short form begins: 9999 is written in full, 10000
    // becomes 1.0万 and 25000 becomes 2.5万.
    const struct {
        const char *name;
        const char *json; // none: logged out
        QString title, roomId, fans, money;
        bool anchor;
    } cases[] = {
        {"logged out", nullptr, QStringLiteral("点击登录"), {}, {}, {}, false},
        {"viewer, large coin balance",
         R"({"user": {"id": "7", "nick_name": "观众", "coin": 25000, "cash": 9999}})",
         QStringLiteral("观众"),
         {},
         {},
         QStringLiteral("Zorv毛 2.5万    Zorv牙 9999"),
         false},
        {"anchor", R"({"user": {"id": "9", "nick_name": "主播", "is_master": 1, "follow_number": 12,
                       "coin": 3, "cash": 10000}, "room": {"id": "10001"}})",
         QStringLiteral("主播"), QStringLiteral("10001"), QStringLiteral("12 粉丝"),
         QStringLiteral("Zorv毛 3    Zorv牙 1.0万"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfileHeadView head;
        // A null record stands for nobody being logged in, and the name button then carries the
        // invitation to log in.
        head.setItem(c.json ? record(c.json) : nullptr);
        EXPECT_EQ(head.nameBtn()->title(), c.title);
        // The head is not shown in this test, so isVisible() would be false for every part.
        // isHidden() tells whether a part was itself hidden.
        EXPECT_EQ(!head.anchorContainer()->isHidden(), c.anchor);
        EXPECT_EQ(!head.incomeBtn()->isHidden(), c.anchor);
        EXPECT_EQ(!head.moneyContainer()->isHidden(), c.json != nullptr);
        // The empty strings in the other rows are fillers and are not compared.
        if (c.anchor) {
            EXPECT_EQ(head.roomIDLabel()->text(), c.roomId);
            EXPECT_EQ(head.focusNumLabel()->text(), c.fans);
        }
        if (c.json) {
            EXPECT_EQ(head.moneyLabel()->text(), c.money);
        }
        // Recharge and tasks are there whoever looks.
        EXPECT_FALSE(head.rechargeBtn()->isHidden());
        EXPECT_FALSE(head.taskBtn()->isHidden());
    }
}

namespace {

// The average of each channel (premultiplied) over the picture.
std::array<double, 4> meanColour(const QImage &image) {
    std::array<double, 4> sum{};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
        }
    // A null image has 0 × 0 pixels; dividing by at least 1 leaves its means at 0.
    for (double &v : sum)
        v /= std::max(1, image.width() * image.height());
    return sum;
}

// How sharp the picture is: the mean step between neighbouring pixels, over every channel.
double sharpness(const QImage &image) {
    // Each pixel is compared with its right and lower neighbours, so both loops stop one short of
    // the edge: a 10 × 10 picture gives 81 pixels and 162 steps. An even colour scores 0, and one
    // step from opaque black to opaque white adds 765.
    double sum = 0;
    qint64 steps = 0;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x) {
            const QRgb p = image.pixel(x, y), right = image.pixel(x + 1, y), below = image.pixel(x, y + 1);
            for (const QRgb q : {right, below}) {
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
                ++steps;
            }
        }
    // A picture less than two pixels wide or high has no steps and counts as 0.
    return steps ? sum / steps : 0;
}

} // namespace

// The backdrop behind the avatar is the avatar blurred: the same colours on average, without
// its sharp edges.
TEST(ProfileHead, TheAvatarGetsItsBlurredBackdrop) {
    ProfileHeadView head;
    head.setItem(record(R"({"user": {"id": "7", "nick_name": "a"}})"));
    // The blur runs as a job. Waiting for it is not enough by itself: whatever it posts back to
    // this thread is delivered only by processEvents().
    ui::BlurCache::shared().waitForJobs();
    QCoreApplication::processEvents();
    const QImage backdrop =
        head.avatarBGImgView()->image().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(backdrop.isNull());
    // Brought to the backdrop's size and format first, because a mean step per pixel cannot be
    // compared between pictures of different sizes.
    const QImage avatar = head.avatarImgView()
                              ->image()
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(backdrop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(avatar.isNull());
    // Blurring spreads colour about without adding any, so each mean, alpha included, may move by
    // at most 16 of 255.
    const auto before = meanColour(avatar), after = meanColour(backdrop);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(after[c], before[c], 16) << "channel " << c;
    // The avatar must be more than twice as sharp. Two evenly coloured pictures fail as well,
    // since 0 is not less than 0, so a blank avatar cannot pass.
    EXPECT_LT(sharpness(backdrop) * 2, sharpness(avatar));
}

TEST(ProfileGeometry, PageForOffset) {
    // The page turns at half a width: 187.5 of 375 is already page 1, while 187 is still page 0. A
    // pull past the left edge stays on page 0, and so does a width of 0, which must not be divided
    // by.
    const struct {
        qreal x, w;
        qint64 page;
    } cases[] = {{0, 375, 0}, {187, 375, 0}, {187.5, 375, 1}, {375, 375, 1}, {-30, 375, 0}, {100, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ZVProfileViewController::pageForOffset(c.x, c.w), c.page) << c.x << " " << c.w;
    // The body starts 45 lower after a login, which uncovers the balance strip.
    EXPECT_EQ(ZVProfileViewController::bodyTopForLogin(true), 245);
    EXPECT_EQ(ZVProfileViewController::bodyTopForLogin(false), 200);
}

TEST_F(Profile, LoginStateMovesTheBodyAndThePages) {
    // Logged out: history only, no swiping, the body over the balance strip.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(ui::frame(me->bodyContainer()).top(), 200);
    // The body reaches down to the bottom of the phone, which is 667 high, so its height changes
    // with its top.
    EXPECT_EQ(ui::frame(me->bodyContainer()).height(), 667 - 200);
    EXPECT_FALSE(me->scrollView()->isScrollEnabled());
    EXPECT_EQ(pagerX(), width());
    EXPECT_EQ(me->profileNavigationView()->currentPage(), 1);
    Finger finger(me->view(), &clock);
    finger.drag({300, 450}, {-250, 0});
    settle();
    EXPECT_EQ(pagerX(), width()) << "no swiping while logged out";

    // Tab 0 asks for a login and page 1 stays.
    QTest::mouseClick(me->profileNavigationView()->leftButton(), Qt::LeftButton);
    // The panel is presented by the tab bar controller and not pushed onto the tab's own stack, so
    // it is looked for there.
    EXPECT_NE(qobject_cast<ZVLoginPanelViewController *>(tabs->presentedViewController()), nullptr);
    EXPECT_EQ(ui::alpha(me->profileNavigationView()->rightIndicate()), 1);
    EXPECT_EQ(ui::alpha(me->profileNavigationView()->leftIndicate()), 0);
    tabs->dismissViewControllerAnimated(false);
    settle();

    // Logging in keeps the page and allows swiping.
    logInWithPhone();
    EXPECT_EQ(ui::frame(me->bodyContainer()).top(), 245);
    EXPECT_EQ(ui::frame(me->scrollView()).height(), 667 - 245);
    EXPECT_TRUE(me->scrollView()->isScrollEnabled());
    // The pages were resized by the login, yet the offset must still rest on the history page.
    EXPECT_EQ(pagerX(), width());

    // Tab 0 now moves to the following page; logging out there jumps back at once.
    QTest::mouseClick(me->profileNavigationView()->leftButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(pagerX(), 0);
    EXPECT_EQ(me->profileNavigationView()->currentPage(), 0);
    UserViewModel::sharedInstance().logout();
    // There is no settle() before this check on purpose: the jump must be done by the time
    // logout() returns.
    EXPECT_EQ(pagerX(), width());
    EXPECT_EQ(me->profileNavigationView()->currentPage(), 1);
    EXPECT_EQ(ui::frame(me->bodyContainer()).top(), 200);
}

TEST_F(Profile, DragAndSidewaysWheelTurnThePageAndReportIt) {
    logInWithPhone();
    ASSERT_TRUE(me->scrollView()->isScrollEnabled());
    // Moves to page 0 first, so that the drag to the left has a page to turn to.
    QTest::mouseClick(me->profileNavigationView()->leftButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(pagerX(), 0);

    Finger finger(me->view(), &clock);
    finger.drag({300, 450}, {-250, 0});
    settle();
    EXPECT_EQ(pagerX(), width());
    EXPECT_EQ(me->profileNavigationView()->currentPage(), 1);

    // A sideways wheel over the page turns it back once the wheel rests.
    auto wheel = [&](int angle) {
        // Built like a notched mouse wheel: an angle but no pixel distance and no scroll phase.
        // 120 is one notch, and a positive sideways angle leads towards page 0.
        const QPointF at(100, 150);
        QWheelEvent e(at, me->scrollView()->mapToGlobal(at), QPoint(), QPoint(angle, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(me->scrollView(), &e);
    };
    wheel(120);
    // One notch moves the pages only part of the way.
    EXPECT_GT(pagerX(), 0);
    EXPECT_LT(pagerX(), width());
    // Turns on until the offset is no more than half a width, from where resting leads to page 0.
    // The limit of 50 ends the loop if the wheel has no effect, and the checks below then fail.
    for (int i = 0; i < 50 && pagerX() > width() / 2; ++i)
        wheel(120);
    settle();
    EXPECT_EQ(pagerX(), 0);
    EXPECT_EQ(me->profileNavigationView()->currentPage(), 0);
    EXPECT_EQ(ui::alpha(me->profileNavigationView()->leftIndicate()), 1);
}

TEST_F(Profile, HeaderEntriesAndLogin) {
    // Logged out, the avatar and the name ask for a login; settings, messages, recharge and tasks open.
    QTest::mouseClick(me->profileHeaderView()->nameBtn(), Qt::LeftButton);
    EXPECT_NE(qobject_cast<ZVLoginPanelViewController *>(tabs->presentedViewController()), nullptr);
    tabs->dismissViewControllerAnimated(false);
    settle();
    const struct {
        const char *name;
        ui::Button *(ProfileHeadView::*button)() const;
        const char *screen;
    } entries[] = {
        {"settings", &ProfileHeadView::settingsBtn, "ZVSettingsController"},
        {"messages", &ProfileHeadView::informationBtn, "ZVSystemMsgViewController"},
        {"recharge", &ProfileHeadView::rechargeBtn, "ZVRechargeViewController"},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.name);
        QTest::mouseClick((me->profileHeaderView()->*e.button)(), Qt::LeftButton);
        settle();
        // Exactly the me tab and the opened screen. The test stops here otherwise, since the next
        // row counts on a single pop leading back.
        ASSERT_EQ(nav->viewControllers().size(), 2);
        // Compared by the exact class name, so a subclass of the screen would not match.
        EXPECT_EQ(nav->topViewController()->metaObject()->className(), QByteArray(e.screen));
        EXPECT_FALSE(nav->isNavigationBarHidden());
        nav->popViewControllerAnimated(false);
        settle();
        EXPECT_TRUE(nav->isNavigationBarHidden());
    }
    // Logged in, the name opens the user information.
    logInWithPhone();
    QTest::mouseClick(me->profileHeaderView()->nameBtn(), Qt::LeftButton);
    settle();
    EXPECT_EQ(nav->topViewController()->objectName(), QStringLiteral("ZVUserInfoController"));
}

TEST_F(Profile, MessagesClearTheSystemDotOnly) {
    logInWithPhone();
    ZVRedNotify *counters = PushHandler::sharedHandler().redNofity();
    counters->setNotify_sys(3);
    counters->setNotify_broadcast(2);
    // Setting the counters is enough to show the dots. The system count drives the one in the
    // header and the broadcast count the one by the page buttons.
    EXPECT_FALSE(me->profileHeaderView()->redBadgeView()->isHidden());
    EXPECT_FALSE(me->profileNavigationView()->redBadgeView()->isHidden());
    QTest::mouseClick(me->profileHeaderView()->informationBtn(), Qt::LeftButton);
    settle();
    EXPECT_NE(qobject_cast<ZVSystemMsgViewController *>(nav->topViewController()), nullptr);
    // The count itself must be cleared, not just the dot hidden, or the dot could come back with
    // the next update.
    EXPECT_EQ(counters->notify_sys(), 0);
    EXPECT_TRUE(me->profileHeaderView()->redBadgeView()->isHidden());
    EXPECT_FALSE(me->profileNavigationView()->redBadgeView()->isHidden());
    EXPECT_EQ(counters->notify_broadcast(), 2);
}

TEST_F(Profile, AppearingRefreshesTheUserFromTheService) {
    logInWithPhone();
    // Requests made by the login are forgotten here, so that only one made after this point can
    // satisfy the wait.
    server.requestLog().clear();
    // Covering the me tab with an empty screen and uncovering it makes it appear again.
    nav->pushViewController(new ui::ViewController, false);
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/getUserInfo")));
    EXPECT_EQ(me->profileHeaderView()->nameBtn()->title(),
              UserViewModel::sharedInstance().curUserAll()->user()->nick_name());
}

} // namespace
