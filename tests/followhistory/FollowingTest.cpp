// The following page: how replies merge, what a late reply of an earlier session does, the bell
// against quick taps and reused rows, the pull, and where a row leads.
#include "../usercentre/StandInFixture.h"
#include "NetworkWait.h"

#include "ToastWait.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/push/PushHandler.h"
#include "app/push/ZVRedNotify.h"
#include "app/session/AnchorItem.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshHeader.h"
#include "app/util/UIViewController+SubVC.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayerView.h"
#include "room/ZVDraggableManager.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/FollowingViewModel.h"
#include "usercentre/FriendfocusCell.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVFollowingViewController.h"

#include <QJsonDocument>
#include <QSet>

namespace {

// The following page is checked at three depths: its view model fed with JSON by hand, the view
// model paging against the sandbox server, and the whole page in a window. The page tests log in,
// wait for the first twenty rows, act, and then wait for the outcome before they check it. Delays
// and faults are put on the server before the request they are meant for, and the request log is
// cleared where counting has to start afresh. The login, the player and the floating room are
// shared by the whole process, so TearDown puts them back.
const QString kMyFollow = QStringLiteral("/api/user/myfollow");
const QString kCaution = QStringLiteral("/api/user/caution");

// Text that does not parse, or whose top level is not an object, gives an empty object rather than
// an error.
QJsonObject body(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// Writes each anchor as id, name and flags, so a living anchor 1 called a2 reads "1:a2:L". A
// missing (null) id shows as "-" and an empty one as nothing, which keeps the two apart. In the
// same way a model without a list gives "nil", while one with an empty list gives no entries.
QStringList describe(const FollowingViewModel &model) {
    QStringList out;
    if (!model.items())
        return {QStringLiteral("nil")};
    for (const auto &a : *model.items())
        out << QStringLiteral("%1:%2:%3%4")
                   .arg(a->id().isNull() ? QStringLiteral("-") : a->id(), a->nick_name())
                   .arg(a->isLiving() ? "L" : "")
                   .arg(a->caution() ? "C" : "");
    return out;
}

// Each case feeds its replies in order to one new model. In the first, the repeated id 1 turns "a"
// into "a2" and sets it living without moving it; the second reply then renames 2 where it stands
// and adds 3 at the end. The offset expected is 0, from the last reply. An offset sent as the text
// "40" counts as 40, and -5 ends as 0.
TEST(FollowingViewModel, MergesRepliesAndKeepsWhatIsValidOfMalformedOnes) {
    const struct {
        const char *name;
        std::vector<const char *> replies;
        QStringList expected;
        qint64 offset;
    } cases[] = {
        {"a repeated id keeps its first place with the later fields",
         {R"({"offset": 20, "data": [{"acc_id": "1", "nick_name": "a"}, {"acc_id": "2", "nick_name": "b"},
                                      {"acc_id": "1", "nick_name": "a2", "vdo_status": 1}]})",
          R"({"offset": 0, "data": [{"acc_id": "3", "nick_name": "c"}, {"acc_id": "2", "nick_name": "b2"}]})"},
         {"1:a2:L", "2:b2:", "3:c:"},
         0},
        {"numbers as text, text as numbers",
         {R"({"offset": "40", "data": [{"acc_id": 7, "nick_name": "n", "vdo_status": "1", "caution": "1",
                                          "follow_number": "12"}]})"},
         {"7:n:LC"},
         40},
        {"records without an id never merge with each other",
         {R"({"data": [{"nick_name": "x"}, {"nick_name": "y"}, {"acc_id": "", "nick_name": "z"}]})"},
         {"-:x:", "-:y:", ":z:"},
         0},
        {"entries that are not records are skipped",
         {R"({"data": ["1", 2, null, [], {"acc_id": "4", "nick_name": "d"}]})"},
         {"4:d:"},
         0},
        {"a data that is not a list keeps what is held",
         {R"({"offset": 20, "data": [{"acc_id": "1", "nick_name": "a"}]})",
          R"({"offset": 0, "data": {"acc_id": "9"}})", R"({"data": "x"})", R"({})"},
         {"1:a:"},
         0},
        {"nothing usable at all", {R"({"data": null, "offset": -5})"}, {"nil"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FollowingViewModel model;
        for (const char *reply : c.replies)
            model.mergeReply(body(reply));
        EXPECT_EQ(describe(model), c.expected);
        EXPECT_EQ(model.offset(), c.offset);
        // One past the end and -1 are the nearest positions outside the list, and both must give
        // null, also when the model holds no list at all.
        EXPECT_EQ(model.itemAt(model.count()), nullptr);
        EXPECT_EQ(model.itemAt(-1), nullptr);
    }
}

// Puts the page into a host controller's view, inside a navigation controller, so that tests can
// see what a row pushes. Nobody is logged in after SetUp and the page has asked for nothing yet; a
// test starts the first load by logging in.
class FollowingPage : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        host = new ui::ViewController;
        nav = new ui::NavigationController(host);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        page = new ZVFollowingViewController(host);
        SubVC::zv_addSubViewController(host, page, host->view());
        // Lets events queued while the window and the page were set up run before the test's own
        // steps.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The room, the player and the login are ended while the base fixture is still up; its own
        // TearDown comes last.
        ZVDraggableManager::manager().quitDraggableTVRoom();
        QVPlayerView::sharedPlayerView()->resetPlayer();
        UserViewModel::sharedInstance().logout();
        StandInFixture::TearDown();
    }
    ui::ListView *list() const { return page->tableView(); }
    ZVLoadStatusView *overlay() const { return page->listScreen()->statusView(); }
    // The number of rows is not enough by itself, as the list can also be hidden behind the status
    // view. Gives false after ten seconds.
    bool waitForRows(int rows) {
        return QTest::qWaitFor(
            [&] { return list()->numberOfRowsInSection(0) == rows && !list()->isHidden(); }, 10000);
    }
    FriendfocusCell *cellAt(int row) {
        // Laying out first brings the cells in line with the current scroll position. The result
        // is null when the list has no cell of this type for the row, so callers check it where
        // that matters.
        list()->layoutVisibleItems();
        return qobject_cast<FriendfocusCell *>(list()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    // Holds back the answers to the next `count` requests of the path; requests after those are
    // answered at the usual speed. It has to be called before the request is sent.
    void delay(const QString &path, int ms, int count = 1) {
        SandboxFaults::Fault f;
        f.path = path;
        f.kind = SandboxFaults::Kind::Delay;
        f.delay_ms = ms;
        f.count = count;
        server.http().faults().add(f);
    }
    // Waits for the answers of `count` requests of the path (and their handling on this side).
    void waitAnswered(const QString &path, int count) {
        // An entry whose status is still 0 has arrived but has no answer yet, so a delayed request
        // keeps this waiting. The count runs from the last time the log was cleared, not from this
        // call. A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto entries = server.requestLog().entries(path);
                return entries.size() >= count && std::all_of(entries.begin(), entries.end(),
                                                              [](const auto &e) { return e.status != 0; });
            },
            10000));
        // An answer logged by the server may not have been dealt with by the app yet, so this
        // second wait is needed before checking the page.
        ASSERT_TRUE(zorvtest::repliesHandled());
    }

    ui::ViewController *host = nullptr;
    ui::NavigationController *nav = nullptr;
    ZVFollowingViewController *page = nullptr;
};

// The stand-in's follow list as the view model pages through it, for each length its control sets.
TEST_F(FollowingPage, TheStandInPagesTheFollowsItsControlSets) {
    logInWithPhone();
    // The page's own first load has to be over, or its request could be counted with those of the
    // model below.
    ASSERT_TRUE(waitForRows(20));
    // An empty list, one with a partly filled last page, and one of many full pages.
    for (const int count : {0, 25, 1000}) {
        SCOPED_TRACE(count);
        bool set = false;
        ZVHTTPAPIManager::manager().sendRequestWithPath(
            "/sandbox/follows", ZVRequestMethodPOST, {{"count", count}},
            [&](const std::shared_ptr<ZVAPIResult> &) { set = true; }, [](const ZVError &) {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return set; }, 5000));
        // Drops the requests made so far, so that the count below covers this model's paging
        // alone.
        server.requestLog().clear();
        FollowingViewModel model;
        // Starts as true because an empty list, too, is only known to be empty after one request.
        bool more = true;
        while (more) {
            bool done = false;
            model.loadMoreDataWith([&](const std::optional<ZVError> &error) {
                EXPECT_FALSE(error.has_value());
                done = true;
            });
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
            more = model.isHaveMoreData();
        }
        EXPECT_EQ(model.count(), count);
        // Adding 19 rounds up to whole pages of 20: 25 follows give 44 / 20 = 2 requests and 1000
        // give 50. For 0 the division gives 0, and max() puts in the one request that finds the
        // list empty.
        EXPECT_EQ(server.requestLog().count(kMyFollow), std::max(1, (count + 19) / 20));
        QSet<QString> ids;
        // The list is dereferenced for a count of 0 as well, so an empty page has to leave an
        // empty list, not a missing one.
        for (const auto &anchor : *model.items())
            ids.insert(anchor->id());
        EXPECT_EQ(ids.size(), count);
        if (count == 25) {
            // The ids run on without a gap across the page border: 20006 + 24 = 20030.
            EXPECT_EQ(model.itemAt(0)->id(), "20006");
            EXPECT_EQ(model.itemAt(24)->id(), "20030");
        }
    }
}

TEST_F(FollowingPage, LoadsOnLoginShowsTheFirstPageAndEmptiesOnLogout) {
    EXPECT_EQ(list()->contentInset(), QMarginsF(0, 60, 0, 48));
    // At rest the list is scrolled to minus its top inset, which puts the first row 60 points
    // down.
    EXPECT_EQ(list()->contentOffset(), QPointF(0, -60));
    // Gives a request sent by mistake time to show up; counting at once could miss it.
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(server.requestLog().count(kMyFollow), 0) << "nobody is logged in";

    logInWithPhone();
    ASSERT_TRUE(waitForRows(20)) << "the sample user's first page of 25";
    EXPECT_EQ(overlay()->status(), ZVLoadStatusSuccess);
    FriendfocusCell *first = cellAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->item()->id(), "20006");
    EXPECT_EQ(first->nickNameLabel()->text(), "阿离");
    EXPECT_EQ(first->followLabel()->text(), first->item()->followNumString());
    EXPECT_EQ(list()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 85);

    UserViewModel::sharedInstance().logout();
    // Checked without any wait, so the logout call itself has to hide the list and set the empty
    // state.
    EXPECT_TRUE(list()->isHidden());
    EXPECT_EQ(overlay()->status(), ZVLoadStatusEmpty);
    EXPECT_EQ(overlay()->statusLabel()->text(), "还没有关注任何主播");
}

// A reply asked for in one session reaches the list after that session ended.
TEST_F(FollowingPage, AReplyOfAnEarlierSessionChangesNothing) {
    const struct {
        const char *name;
        bool otherUser; // logs in as a user who follows nobody before the late reply comes
    } cases[] = {{"after a logout", false}, {"after another user's login", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.requestLog().clear();
        // Only one request is delayed. In the second case the other user's request is answered
        // straight away, and the held reply comes in on top of that user's finished state.
        delay(kMyFollow, 700);
        logInWithPhone();
        // Without this wait the logout could come before the request has reached the server, and
        // there would be no late reply to test.
        ASSERT_TRUE(server.requestLog().waitFor(kMyFollow, 1));
        UserViewModel::sharedInstance().logout();
        if (c.otherUser)
            logInWithWechat();
        // Another user's login sends a request of its own, which makes two to wait for; after a
        // plain logout there is just the held one.
        waitAnswered(kMyFollow, c.otherUser ? 2 : 1);
        EXPECT_EQ(page->viewModel()->count(), 0);
        EXPECT_TRUE(list()->isHidden());
        EXPECT_EQ(overlay()->status(), ZVLoadStatusEmpty);
        UserViewModel::sharedInstance().logout();
    }
}

TEST_F(FollowingPage, AReloadUnderShownRowsLeavesTheListAskingOnlyWithinItsCounts) {
    logInWithPhone();
    ASSERT_TRUE(waitForRows(20));
    // Holds the answer back long enough to look at the page between the reload and its reply.
    delay(kMyFollow, 500);
    page->reloadData(); // the anchors go at once; the rows stay until the answer
    EXPECT_FALSE(page->viewModel()->items().has_value());
    // Rows that come into sight now are asked for: they show nothing.
    list()->setContentOffset(list()->maximumContentOffset());
    list()->layoutVisibleItems();
    int asked = 0;
    // Rows before 12 are passed over, since they may have been filled before the reload. The later
    // ones are filled now, with no anchors behind them, and must come out blank instead of reading
    // past the end of the model.
    for (const ui::IndexPath &path : list()->indexPathsForVisibleItems()) {
        if (path.row < 12)
            continue;
        ++asked;
        EXPECT_EQ(cellAt(path.row)->item(), nullptr);
        EXPECT_TRUE(cellAt(path.row)->nickNameLabel()->text().isEmpty());
    }
    // Makes sure the loop did look at several rows, as it would also pass with none.
    EXPECT_GT(asked, 4);
    page->listViewDidSelectRowAtIndexPath(list(), ui::IndexPath::forRow(5, 0)); // nothing to open
    ASSERT_TRUE(waitForRows(20));
}

TEST_F(FollowingPage, PullClearsTheBroadcastDotThenFetchesAndAFailedPullShowsTheFailState) {
    logInWithPhone();
    ASSERT_TRUE(waitForRows(20));
    ZVRedNotify *dots = PushHandler::sharedHandler().redNofity();
    // Both counts are set, so that the check can tell clearing the broadcast one from clearing
    // everything.
    dots->setNotify_broadcast(3);
    dots->setNotify_sys(2);
    server.requestLog().clear();
    // The fault has to be in place before the pull begins, because the pull sends the request.
    SandboxFaults::Fault fail;
    fail.path = kMyFollow;
    fail.kind = SandboxFaults::Kind::Status;
    server.http().faults().add(fail);
    page->listScreen()->header()->beginRefreshing();
    // Read right after beginRefreshing(), before any answer is waited for: the dot goes when the
    // pull starts, whether or not the fetch succeeds.
    EXPECT_EQ(dots->notify_broadcast(), 0);
    EXPECT_EQ(dots->notify_sys(), 2);
    ASSERT_TRUE(server.requestLog().waitFor(kMyFollow, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay()->status() == ZVLoadStatusFail; }, 10000));
    EXPECT_TRUE(list()->isHidden()) << "even though anchors were shown before";
    EXPECT_FALSE(page->listScreen()->header()->isRefreshing());
}

TEST_F(FollowingPage, TheBellEndsAtTheValueSentAndOnlyTheRowShowingThatAnchorRedraws) {
    logInWithPhone();
    ASSERT_TRUE(waitForRows(20));
    FriendfocusCell *cell = cellAt(0);
    // Held on its own because the cell is given another anchor further down, while this one still
    // has to be checked.
    const std::shared_ptr<AnchorItem> anchor = cell->item();
    ASSERT_TRUE(anchor->caution()) << "the sample user's first follow has notices on";
    const QImage on = ui::imageNamed("my_alarm").toImage();
    const QImage off = ui::imageNamed("my_alarm_close").toImage();
    ASSERT_FALSE(on.isNull());
    ASSERT_FALSE(off.isNull());
    // If the two pictures were equal, comparing the button's image with them would prove nothing.
    ASSERT_NE(on, off);
    EXPECT_EQ(cell->alarmBtn()->currentImage().toImage(), on);

    // Two quick taps: both send "off"; the bell changes only once the service accepted.
    delay(kCaution, 300, 2);
    // A tap sends the opposite of the anchor's current flag, and that flag changes only with the
    // accepted answer. The second tap therefore still finds it on and sends 0 as well, instead of
    // switching back.
    cell->alarmBtn()->click();
    cell->alarmBtn()->click();
    EXPECT_EQ(cell->alarmBtn()->currentImage().toImage(), on);
    waitAnswered(kCaution, 2);
    for (const auto &e : server.requestLog().entries(kCaution)) {
        EXPECT_EQ(e.params.value("acc_id").toString(), "20006");
        EXPECT_EQ(e.params.value("caution").toInt(), 0);
    }
    EXPECT_FALSE(anchor->caution());
    EXPECT_EQ(cell->alarmBtn()->currentImage().toImage(), off);

    // The row shows another anchor by the time the answer comes: that anchor stays as it was.
    delay(kCaution, 300);
    cell->alarmBtn()->click(); // "on" for 20006
    // This anchor has its notices off, so the "on" meant for 20006 would be seen if it landed on
    // the wrong anchor or redrew this row.
    const std::shared_ptr<AnchorItem> other = page->viewModel()->itemAt(2);
    ASSERT_FALSE(other->caution());
    // Does by hand what the list does when it reuses a row for another anchor.
    cell->setItem(other);
    // Three, because the log still holds the two requests of the quick taps.
    waitAnswered(kCaution, 3);
    // The anchor the tap was meant for takes the new value although no row of the test shows it
    // any more.
    EXPECT_TRUE(anchor->caution());
    EXPECT_FALSE(other->caution());
    EXPECT_EQ(cell->item(), other);
    EXPECT_EQ(cell->alarmBtn()->currentImage().toImage(), off);

    // A refusal changes nothing and says why.
    SandboxFaults::Fault refuse;
    refuse.path = kCaution;
    // The server answers with an error code and a message; the message has to reach the user as a
    // toast, and the flag has to stay off.
    refuse.code = 100002;
    refuse.message = QStringLiteral("操作失败");
    server.http().faults().add(refuse);
    cell->alarmBtn()->click();
    EXPECT_TRUE(zorvtest::toastShown(QStringLiteral("操作失败")));
    EXPECT_FALSE(other->caution());
    EXPECT_EQ(cell->alarmBtn()->currentImage().toImage(), off);
}

TEST_F(FollowingPage, ALiveAnchorOpensTheRoomAnotherTheAnchorPage) {
    logInWithPhone();
    ASSERT_TRUE(waitForRows(20));
    const struct {
        const char *name;
        int row;
        bool live;
    } cases[] = {{"阿离 is not live", 0, false}, {"柚子 is live in room 10007", 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Coming back from the anchor page refreshes the list quietly.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->viewModel()->count() == 20; }, 10000));
        // Clears the room config first, so that one found after the tap comes from this row and
        // not from an earlier case.
        ZVDraggableManager::manager().setConfig(nullptr);
        const auto anchor = page->viewModel()->itemAt(c.row);
        // The case relies on the sample data; if the anchor's state differs, the test stops here
        // rather than fail later for an unclear reason.
        ASSERT_EQ(anchor->isLiving(), c.live);
        page->listViewDidSelectRowAtIndexPath(list(), ui::IndexPath::forRow(c.row, 0));
        QCoreApplication::processEvents();
        // The cast gives null when any other controller is on top, which is how the live case
        // shows that no anchor page was pushed.
        auto *top = qobject_cast<ZVAnchorViewController *>(nav->topViewController());
        if (c.live) {
            ASSERT_NE(ZVDraggableManager::manager().config(), nullptr);
            EXPECT_EQ(ZVDraggableManager::manager().config()->roomID, anchor->room_id());
            EXPECT_EQ(top, nullptr);
            ZVDraggableManager::manager().quitDraggableTVRoom();
        } else {
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->item(), anchor);
            EXPECT_EQ(ZVDraggableManager::manager().config(), nullptr);
            // Going back starts the quiet refresh that the wait at the head of the next round is
            // there for.
            nav->popViewControllerAnimated(false);
        }
    }
}

} // namespace
