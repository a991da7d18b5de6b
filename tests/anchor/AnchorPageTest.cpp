// The anchor page in the app's window against the stand-in service.
#include "AnchorFixture.h"
#include "ToastWait.h"

#include "app/TipManager.h"
#include "app/net/IdsFeedItem.h"
#include "app/session/AnchorItem.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/util/ZVDesktopOpener.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "room/ZVAnchorBannerView.h"
#include "room/ZVLivingRoomHooks.h"
#include "usercentre/AnchorFirstCell.h"
#include "usercentre/AnchorTableHeadView.h"
#include "usercentre/AnchorThirdCell.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/XXGameItem.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVFollowButton.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using anchortest::AppFixture;

namespace {

// The nickname differs from those the service sends, so a test can tell whether the header shows
// the record it was given or the loaded one.
std::shared_ptr<AnchorItem> anchorWithId(const QString &id) {
    auto a = std::make_shared<AnchorItem>();
    a->setId(id);
    a->setNick_name(QStringLiteral("给定"));
    return a;
}

class AnchorPage : public AppFixture {
protected:
    // Null when the selected tab is not a navigation controller. It is looked up on each call, so
    // it follows the selected tab.
    ui::NavigationController *stack() const {
        return qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    }
    // Opens without animation, moves the manual clock on so that delayed work runs, and returns
    // once the page's view model holds the record with this id. The id must therefore be one the
    // service knows, or the wait runs its full ten seconds and fails.
    ZVAnchorViewController *open(const QString &id, int answers = 1) {
        auto *page = ZVAnchorViewController::showAnchor(anchorWithId(id), stack(), false);
        clock.advance(1);
        // Pages of earlier tests may still ask the service, so wait for this page's own answer.
        waitForRecord(page, id);
        Q_UNUSED(answers);
        return page;
    }
    // Polls the view model and not the request log, because the log cannot say which page a
    // request came from. The item is tested for null before its id is read. The short real wait
    // and the half second on the manual clock then let the views catch up.
    void waitForRecord(ZVAnchorViewController *page, const QString &id) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page->viewModel()->item() && page->viewModel()->item()->id() == id; }, 10000));
        QTest::qWait(20);
        clock.advance(0.5);
    }
    // Both text sections keep their cell in row 0. The cast gives null when there is no such cell
    // or it is of another class, so callers check before using it.
    static AnchorTextCell *textCell(ZVAnchorViewController *page, int section) {
        return qobject_cast<AnchorTextCell *>(
            page->tableView()->cellForRowAtIndexPath(ui::IndexPath{section, 0}));
    }
};

} // namespace

TEST_F(AnchorPage, OpensOrReusesAndShowsTheGivenRecordAtOnce) {
    EXPECT_EQ(ZVAnchorViewController::showAnchor(anchorWithId({}), stack(), false), nullptr);
    EXPECT_EQ(ZVAnchorViewController::showAnchor(nullptr, stack(), false), nullptr);
    // Taken before the first page is pushed, so a reused page shows up below as depth + 1, where a
    // second push would give depth + 2.
    const int depth = int(stack()->viewControllers().size());

    auto *page = ZVAnchorViewController::showAnchor(anchorWithId("20001"), stack(), false);
    clock.advance(1);
    ASSERT_EQ(stack()->topViewController(), page);
    // Before the answer: the given record in the header.
    EXPECT_EQ(page->anchorHeaderView()->nickNameLabel()->text(), "给定");
    // The wait ends only when the loaded record is in, so the name changes from the given one to
    // the service's between the two checks.
    waitForRecord(page, "20001");
    EXPECT_EQ(page->anchorHeaderView()->nickNameLabel()->text(), "凌霜");
    EXPECT_EQ(page->anchorHeaderView()->roomIDLabel()->text(), "10001");
    EXPECT_TRUE(page->anchorHeaderView()->focusNumLabel()->text().contains("粉丝"));

    // B opened over A's page reloads the same page with B.
    auto *again = ZVAnchorViewController::showAnchor(anchorWithId("20002"), stack(), false);
    EXPECT_EQ(again, page);
    EXPECT_EQ(int(stack()->viewControllers().size()), depth + 1);
    waitForRecord(page, "20002");
    EXPECT_EQ(page->item()->id(), "20002");
    EXPECT_EQ(page->anchorHeaderView()->nickNameLabel()->text(), "北岛");
    // Each load adds a log entry, the first one for 20001, so the last entry shows that the reused
    // page really asked for the new anchor.
    EXPECT_EQ(server.requestLog().entries("/api/master/info").last().params.value("acc_id").toString(),
              "20002");
}

TEST_F(AnchorPage, ARoomBannerOpensThePageOnTheCurrentStack) {
    // The hook receives a function, not a stack, so the stack is looked up when a page is to be
    // shown and not when the hooks are installed.
    ZVAnchorViewController::installRoomHooks([this] { return stack(); });
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    ASSERT_TRUE(hooks.showAnchorPage && hooks.isAnchorPage);
    EXPECT_FALSE(hooks.isAnchorPage(stack()->topViewController()));
    hooks.showAnchorPage(anchorWithId("20001"));
    clock.advance(1);
    auto *page = qobject_cast<ZVAnchorViewController *>(stack()->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(hooks.isAnchorPage(page));
    waitForRecord(page, "20001");

    // The banner's follow button: hidden until the room's anchor is known, then bound to it.
    ASSERT_TRUE(hooks.makeFollowButton && hooks.bindFollowButton);
    ZVAnchorBannerView banner;
    // The banner gets the button and the function that binds it separately. It is setModel below
    // that leads to the binding, which turns the feed's acc_id and its "1" into an anchor record
    // with a followed flag.
    banner.setFocusbtn(hooks.makeFollowButton(), hooks.bindFollowButton);
    auto *follow = qobject_cast<ZVFollowButton *>(banner.focusbtn());
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->isHidden());
    auto feed = std::make_shared<IdsFeedItem>();
    feed->setAcc_id("20001");
    feed->setFollowed("1");
    banner.setModel(feed);
    EXPECT_FALSE(follow->isHidden());
    ASSERT_NE(follow->anchorItem(), nullptr);
    EXPECT_EQ(follow->anchorItem()->id(), "20001");
    EXPECT_TRUE(follow->isFollowed());
    // The hooks are shared by the whole process and one of them captured this fixture. Assigning
    // through the reference empties the shared object, so a later test cannot call into a fixture
    // that is gone.
    hooks = ZVLivingRoomHooks{};
}

TEST_F(AnchorPage, SectionsFollowLiveStateAndDescriptions) {
    // 20001: live with a room description; 20002: live without one; 20003: not live.
    const struct {
        const char *id;
        int firstRows;
        bool liveInFirst, liveInSecond;
        int games;
    } cases[] = {{"20001", 1, true, false, 2}, {"20002", 0, false, true, 1}, {"20003", 1, false, false, 2}};
    int answers = 0;
    // The live button belongs to the first section that has text: 20001 has one row in section 0
    // and the button there, while 20002 has no row there, so the button moves to section 1. 20003
    // has the row but no button in either section.
    for (const auto &c : cases) {
        auto *page = open(c.id, ++answers);
        ui::ListView *list = page->tableView();
        EXPECT_EQ(list->numberOfRowsInSection(0), c.firstRows) << c.id;
        EXPECT_EQ(list->numberOfRowsInSection(1), 1) << c.id;
        EXPECT_EQ(list->numberOfRowsInSection(2), c.games) << c.id;
        if (c.firstRows) {
            AnchorTextCell *first = textCell(page, 0);
            ASSERT_TRUE(first) << c.id;
            // A button that was never made and one that is hidden both count as not shown.
            EXPECT_EQ(first->liveBtn() != nullptr && !first->liveBtn()->isHidden(), c.liveInFirst) << c.id;
        }
        AnchorTextCell *second = textCell(page, 1);
        ASSERT_TRUE(second) << c.id;
        EXPECT_EQ(second->liveBtn() != nullptr && !second->liveBtn()->isHidden(), c.liveInSecond) << c.id;
        // The page is popped so that the next open starts a new one. showAnchor would otherwise
        // reload the page on top, and the rows could be left over from the case before.
        stack()->popViewControllerAnimated(false);
        clock.advance(1);
    }
    // The anchor without a description says so.
    auto *page = open("20099", ++answers);
    // Section 1 keeps its single row even without a description and fills it with the fixed text.
    EXPECT_EQ(textCell(page, 1)->contentLabel()->text(), AnchorSecondCell::kEmptyDetail);
}

TEST_F(AnchorPage, FootStripOwnPageFollowBellAndReport) {
    // Logged out: never "自己", even for an id-less record.
    EXPECT_FALSE(AnchorTableHeadView::isOwnPage(anchorWithId({}).get()));
    logIn(SandboxSessions::kSampleAnchorMobile);
    // The id comes from the session, so the page opened next is the logged-in user's own.
    const QString myId = UserViewModel::sharedInstance().curUserAll()->user()->id();
    auto *own = open(myId);
    AnchorTableHeadView *header = own->anchorHeaderView();
    // isVisibleTo asks whether the label would show if the header did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(header->selfLabel()->isVisibleTo(header));
    EXPECT_FALSE(header->followBtn()->isVisibleTo(header));
    EXPECT_FALSE(header->alarmBtn()->isVisibleTo(header));
    stack()->popViewControllerAnimated(false);
    clock.advance(1);

    auto *page = open("20004", 2);
    header = page->anchorHeaderView();
    EXPECT_FALSE(header->selfLabel()->isVisibleTo(header));
    const qreal strip = header->bottomContainer()->width();
    // While the anchor is not followed the button fills the whole strip and covers the bell.
    EXPECT_EQ(header->followBtn()->width(), strip);
    EXPECT_EQ(header->followBtn()->currentTitle(), "关注");
    // QRect::right() is left + width - 1, so 1 is added to get the real edge: a bell at x 0 that
    // is 50 wide has right() 49 and ends at 50.
    EXPECT_EQ(header->alarmBtn()->geometry().right() + 1, strip - 10); // under the follow button

    header->followBtnClick();
    header->followBtnClick(); // busy
    waitAnswered("/member/friends/follow");
    EXPECT_EQ(sent("/member/friends/follow"), 1);
    // One follow sets two flags: the answer also turns the live reminder on, though the bell was
    // not tapped.
    EXPECT_TRUE(page->item()->followed());
    EXPECT_TRUE(page->item()->caution());
    EXPECT_EQ(header->followBtn()->currentTitle(), "已关注");
    // Once followed, the button gives up 50 pixels on the right and the bell moves to the strip's
    // end, 10 pixels further than before.
    EXPECT_EQ(header->followBtn()->width(), strip - 50);
    EXPECT_EQ(header->alarmBtn()->geometry().right() + 1, strip);
    EXPECT_TRUE(header->alarmBtn()->isVisibleTo(header));
    EXPECT_FALSE(header->alarmBtn()->currentImage().isNull());
    EXPECT_FALSE(header->isFollowBusy()); // once the change has run

    // Two taps on the bell: the record ends at the value the last tap sent.
    header->alarmBtnClick();
    // Both taps come before the event loop can deliver an answer. The reminder is on after the
    // follow, so the first tap sends 0; the record has not changed yet, so the second sends 0 as
    // well. Had the flag flipped at the tap, the second would have sent 1.
    header->alarmBtnClick();
    waitAnswered("/api/user/caution", 2);
    const auto cautions = server.requestLog().entries("/api/user/caution");
    EXPECT_EQ(cautions.at(0).params.value("caution").toInt(), 0);
    EXPECT_EQ(cautions.at(1).params.value("caution").toInt(), 0);
    EXPECT_FALSE(page->item()->caution());

    // Report: reason i sends type i + 1 with the room id.
    page->shareClick();
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    ui::AlertBase *sheet = ui::AlertBase::visibleAlerts().first();
    EXPECT_EQ(sheet->title(), "请选择举报类型");
    // The button is found by its title, and the index stays -1 if no title matches. This is the
    // second reason, i = 1, so the type expected below is 2.
    int second = -1;
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
        if (sheet->buttonTitleAtIndex(i) == "色情低俗")
            second = i;
    sheet->clickButtonAtIndex(second);
    waitAnswered("/system/feedback/reportIllegal");
    // Copied by value, so the parameters do not depend on the list that entries() returned.
    const auto report = server.requestLog().entries("/system/feedback/reportIllegal").first().params;
    EXPECT_EQ(report.value("type").toInt(), 2);
    EXPECT_EQ(report.value("target_type").toInt(), 1);
    // The target is the room, 10004, not the anchor's own id, 20004.
    EXPECT_EQ(report.value("target_id").toString(), "10004");
}

TEST_F(AnchorPage, ScrollingStretchesFadesTheBarAndSwapsTheTitle) {
    auto *page = open("20001");
    AnchorTableHeadView *header = page->anchorHeaderView();
    // The blurred backdrop is made by a job and reaches the header through the event loop, so both
    // waits are needed before the header and the bar are checked.
    ui::BlurCache::shared().waitForJobs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !header->backdrop().isNull(); }, 10000));
    ui::NavigationBar *bar = stack()->navigationBar();
    EXPECT_TRUE(bar->isTransparent());

    // A negative offset is a pull down. For 40 pixels the image starts 40 higher and is 40 taller,
    // so its lower edge stays at kHeight; it also grows 40 on the left and 40 on the right, which
    // makes the width + 80.
    page->tableView()->setContentOffset(QPointF(0, -40));
    const QRect stretched = header->blurImageView()->geometry();
    EXPECT_EQ(stretched, QRect(-40, -40, int(header->width()) + 80, int(AnchorTableHeadView::kHeight) + 40));
    // Pulling down must not fade the bar in: its alpha stays at 0 and does not follow the offset
    // below zero.
    EXPECT_EQ(bar->backgroundImageAlpha(), 0);

    page->tableView()->setContentOffset(QPointF(0, 0));
    EXPECT_TRUE(header->nickNameLabel()->isVisibleTo(header));
    EXPECT_FALSE(page->titleLabel()->isVisibleTo(bar));
    // Scrolled this far the bar's image is fully opaque. The name in the header and the title in
    // the bar trade places, so just one of them shows at either end.
    page->tableView()->setContentOffset(QPointF(0, 260));
    EXPECT_EQ(bar->backgroundImageAlpha(), 1);
    EXPECT_FALSE(bar->backgroundImage().isNull());
    EXPECT_FALSE(header->nickNameLabel()->isVisibleTo(header));
    EXPECT_TRUE(page->titleLabel()->isVisibleTo(bar));

    // Leaving gives the bar back.
    stack()->popViewControllerAnimated(false);
    clock.advance(1);
    // The navigation bar belongs to the stack and is shared by its screens, so a page that makes
    // it transparent has to undo that when it leaves.
    EXPECT_FALSE(bar->isTransparent());
}

// Over the dark header the time and the battery are white, as the bar's buttons; the next screen
// has them dark again.
TEST_F(AnchorPage, TheStatusBarIsLightOverTheHeader) {
    QWidget *phone = &ui::Screen::mainScreen();
    // Light pixels in the battery's outline, at the strip's right end.
    const auto lightBatteryPixels = [&] {
        // The grabbed area starts 34 pixels from the right edge and is 28 wide, so it ends 6
        // pixels before the edge.
        const QImage strip = phone->grab(QRect(int(phone->width()) - 34, 4, 28, 14)).toImage();
        int light = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x) {
                const QRgb p = strip.pixel(x, y);
                // All three channels must be above 200, which leaves out coloured pixels and
                // darker greys. The comparison adds 1 or 0 to the count.
                light += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            }
        return light;
    };
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
    open("20001");
    ui::BlurCache::shared().waitForJobs();
    clock.advance(0.5);
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
    // The style alone only says what was asked for. Counting pixels checks that the strip was also
    // drawn light, and the margin of 10 keeps a few stray bright pixels from passing.
    EXPECT_GT(lightBatteryPixels(), 10);

    stack()->popViewControllerAnimated(false);
    clock.advance(1);
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
}

TEST_F(AnchorPage, LoadFailureKeepsTheGivenRecordAndDownloadsOnlyWebAddresses) {
    SandboxFaults::Fault f;
    f.path = QStringLiteral("/api/master/info");
    f.kind = SandboxFaults::Kind::Envelope;
    f.code = 140001;
    f.message = QStringLiteral("主播不存在");
    f.count = 5;
    // The fault has to be in place before the page opens, because opening sends the request it is
    // meant to hit.
    server.http().faults().add(f);
    auto *page = ZVAnchorViewController::showAnchor(anchorWithId("20001"), stack(), false);
    clock.advance(1);
    waitAnswered("/api/master/info");
    EXPECT_TRUE(zorvtest::toastShown("主播不存在"));
    // With the given record the page stays.
    EXPECT_EQ(page->loadStatusView()->status(), ZVLoadStatusSuccess);
    EXPECT_TRUE(page->tableView()->isVisibleTo(page->view()));

    // A game row's download refuses other programs' addresses; a game row routes.
    AnchorThirdCell cell;
    auto game = std::make_shared<XXGameItem>();
    // This scheme belongs to another program and is not a web address, so the tap must be dropped.
    game->setIos_url(QStringLiteral("itms-apps://x"));
    cell.setItem(game);
    cell.downBtnClick(); // nothing opens (no crash, no hand-off)
    EXPECT_FALSE(cell.downloadBtn()->isHidden());
}

// A download goes to the desktop's opener; when it finds no browser (it lists each one it looked
// for on its standard error), the user reads so in a toast and the console stays quiet.
TEST_F(AnchorPage, ADownloadThatNothingOpensSaysSo) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // The temporary folder goes in front of the real path, so a lookup of xdg-open finds the
    // script written below before an installed one.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    // The environment is shared by the whole process, and a failed ASSERT returns early, so the
    // old path is put back by a guard and not by a last line.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const QString opened = bin.filePath("opened");
    // Writes a script that stores the address it was given in the file named by opened, prints
    // complaints on standard error and ends with the wanted exit code. Truncating lets the second
    // call replace the first script. An ASSERT in here leaves only the lambda, not the test.
    const auto opener = [&](int exitCode) {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(
            QStringLiteral(
                // Written whole, then named: the test waits for the name.
                "#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n"
                "for b in www-browser links lynx w3m; do echo \"xdg-open: $b: not found\" >&2; done\n"
                "exit %2\n")
                .arg(opened)
                .arg(exitCode)
                .toUtf8());
        // Closed before it is run, so that the text is on disk; Linux also refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    AnchorThirdCell cell;
    auto game = std::make_shared<XXGameItem>();
    game->setIos_url(QStringLiteral("https://127.0.0.1/download/wzry"));
    cell.setItem(game);

    // The script writes the address and still fails, so the toast can only come from its exit code
    // or its error output.
    opener(3);
    cell.downBtnClick();
    EXPECT_TRUE(zorvtest::toastShown(ZVDesktopOpener::kNothingOpened));

    // Clears the first half's traces: its toast would spoil the last check, and its file would end
    // the wait below before the second opener has run.
    qDeleteAll(TipManager::bars());
    QFile::remove(opened);
    opener(0);
    cell.downBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 10000));
    QFile sent(opened);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), "https://127.0.0.1/download/wzry");
    // Once the opener is over, nothing was said.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }, 10000));
    // Checked only when no QProcess is left below the application object, because a failure is
    // known once the opener ends. Checked sooner, the list could be empty simply because the toast
    // had not come yet.
    EXPECT_TRUE(TipManager::bars().isEmpty());
}
