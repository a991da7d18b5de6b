// The search, columns and list screens against the stand-in service: what they send, show and open.
#include "tests/net/NetTestSupport.h"
#include "tests/support/SampleLogin.h"
#include "tests/support/StandInPorts.h"
#include "tests/ui/Finger.h"

#include "app/AppDelegate.h"
#include "app/session/TokenItem.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserItem.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/ActHotEventCollectionCell.h"
#include "discovery/ActHotGameCollectionCell.h"
#include "discovery/DCKCardView.h"
#include "discovery/GameDetailHeaderView.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/SearchCollectionViewCell.h"
#include "discovery/SearchViewController.h"
#include "discovery/ZVCategoryController.h"
#include "discovery/ZVEventContentViewController.h"
#include "discovery/ZVEventListCell.h"
#include "discovery/ZVEventListController.h"
#include "discovery/ZVFreshLivingViewController.h"
#include "discovery/ZVGameDetailController.h"
#include "discovery/ZVGameListController.h"
#include "discovery/ZVHotActViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxSessions.h"
#include "tests/support/NetworkWait.h"
#include "tests/support/PictureCache.h"
#include "tests/support/Screenshot.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>

using namespace nettest;

namespace {

// Drives the card screens in a real window while a local server answers their requests. A test
// pushes a screen onto a navigation stack, calls its actions directly, waits until the server has
// logged the expected number of requests for a path and the replies are handled, and then reads
// widgets, titles or the stack. The request log lives through a whole test, so the counts given to
// the wait are totals since the test began or the log was last cleared. Faults added to the server
// before a request make its reply late or failed. The last test takes pictures instead of checking
// behaviour in detail.
class CardScreens : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_unique<ui::Window>();
    }
    void TearDown() override {
        // The window goes first and takes the navigation stack parented to it along, so the
        // screens are gone before the shared user is cleared.
        window.reset();
        // The user model is a process-wide singleton; a user left in it would still be logged in
        // for the next test.
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    // Shows `screen` pushed over a root screen of a navigation stack.
    template <class S> S *push(S *screen) {
        // The plain root gives the screen something to pop back to, so the stack is two deep after
        // a push. A second call in the same test builds a new stack and points `nav` at it; it
        // does not add to the old one.
        auto *root = new ui::ViewController;
        root->setTitle("root");
        nav = new ui::NavigationController(root);
        nav->setParent(window.get());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(screen, false);
        // The result is dropped: the call is made to have the screen's view built before the test
        // touches its widgets.
        screen->view();
        return screen;
    }
    template <class Cell> QList<Cell *> visibleCells(ui::CollectionView *cv) {
        // Cells of other classes are skipped by the cast, so an empty result means that no cell of
        // this class is on screen, not that the list is empty.
        QList<Cell *> out;
        for (ui::CollectionViewCell *c : cv->visibleCells())
            if (auto *cell = qobject_cast<Cell *>(c))
                out << cell;
        return out;
    }
    // The stand-in has answered `count` requests of `path` and the screen has had the replies.
    void waitFor(const QString &path, int count) {
        // `count` is a total for the path, not a number of new requests. A failed assertion in
        // here leaves this helper only; the calling test is marked failed but runs on.
        ASSERT_TRUE(server.requestLog().waitFor(path, count));
        // A logged request says that the server has answered, not that the screen has taken the
        // reply in, so this second wait must come before widgets are read.
        ASSERT_TRUE(zorvtest::repliesHandled());
    }

    // Logs the sample user in as the stand-in knows them.
    void loginSampleUser() { zorvtest::logInSampleUser(server, zorvtest::LoginNotice::Silent); }

    std::unique_ptr<ui::Window> window;
    // Owned by the window through its parent, so it must not be used once the window is reset.
    ui::NavigationController *nav = nullptr;
};

} // namespace

TEST_F(CardScreens, SearchSendsForTheSelectedTabAndDropsStaleReplies) {
    auto *search = push(new SearchViewController);
    // Blank: nothing is sent, the hint shows.
    search->searchTextField()->setText("   ");
    search->searchAction();
    ASSERT_TRUE(zorvtest::repliesHandled()); // a request sent would be answered and logged by now
    EXPECT_EQ(server.requestLog().entries().size(), 0);
    EXPECT_FALSE(search->bkHintImageView()->isHidden());
    // No search has been sent yet, so there is no view model; callers have to expect null until
    // the first real search.
    EXPECT_EQ(search->viewModel(), nullptr);

    // The search key on the rooms tab searches rooms, shown two to a row.
    search->searchTextField()->setText("回放");
    search->searchAction();
    waitFor("/search/room", 1);
    EXPECT_TRUE(search->bkHintImageView()->isHidden());
    EXPECT_EQ(search->collectionView()->numberOfItemsInSection(0), 10);
    EXPECT_FALSE(visibleCells<HotSmallStyleCollectionCell>(search->collectionView()).isEmpty());

    // The anchors tab searches anchors with the same text, and the search key stays on anchors.
    search->searchTextField()->setText("凌");
    // Switching tabs searches by itself: no search key is pressed between setting the text and the
    // wait.
    search->bt2Action();
    waitFor("/search/master", 1);
    EXPECT_TRUE(search->isMaster());
    EXPECT_FALSE(visibleCells<SearchCollectionViewCell>(search->collectionView()).isEmpty());
    search->searchAction();
    waitFor("/search/master", 2);
    // Still the one request from the first search, which shows that the search key followed the
    // selected tab and did not go back to rooms.
    EXPECT_EQ(server.requestLog().count("/search/room"), 1);
    search->bt2Action(); // the selected tab again: nothing
    // A request that should not happen cannot be waited for by count, so pending replies are
    // drained first and the unchanged count is read after that.
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(server.requestLog().count("/search/master"), 2);

    // A slow reply of a replaced search changes nothing on the new one.
    SandboxFaults::Fault slow;
    // The delay has to be in place before the first of the two searches below, so that its reply
    // comes in after the reply of the second.
    slow.path = "/search/master";
    slow.kind = SandboxFaults::Kind::Delay;
    slow.delay_ms = 400;
    server.http().faults().add(slow);
    search->searchTextField()->setText("凌霜");
    // No wait stands between this search and the next one, so it is still unanswered when it is
    // replaced.
    search->searchAction();
    search->searchTextField()->setText("北岛");
    search->searchAction();
    // Two anchor searches were logged above and two are added here, which makes 4. Waiting for 3
    // could end before the late reply arrived, and the checks would then prove nothing about it.
    waitFor("/search/master", 4); // both replies, the slow one too
    ASSERT_NE(search->viewModel(), nullptr);
    EXPECT_EQ(search->viewModel()->searchText(), "北岛");
    // Has to be an assertion, because the first hit is read right after it.
    ASSERT_EQ(search->collectionView()->numberOfItemsInSection(0), 1);
    EXPECT_EQ(search->viewModel()->hitAt(0)->master()->nick_name(), "北岛");
}

TEST_F(CardScreens, SearchOverlaysForEmptyAndFailedAnswers) {
    auto *search = push(new SearchViewController);
    search->searchTextField()->setText("没有这个房间");
    search->searchAction();
    waitFor("/search/room", 1);
    // The overlay is looked up once on the collection view and the pointer is used again after the
    // failed search, so one overlay is expected to change its status rather than be replaced.
    auto *overlay = KQLoadStatus::statusView(search->collectionView());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->status(), ZVLoadStatusEmpty);
    EXPECT_FALSE(ui::isUserInteractionEnabled(overlay)) << "an empty notice lets taps through";

    SandboxFaults::Fault f;
    f.path = "/search/room";
    f.kind = SandboxFaults::Kind::Status;
    // A server error rather than an empty result: the same search text gave an empty but
    // successful answer a moment ago, so the reply alone makes the difference between the two
    // notices.
    f.status = 500;
    server.http().faults().add(f);
    // The text has not changed since the last search, yet the key must send again; the wait for a
    // second request depends on it.
    search->searchAction();
    waitFor("/search/room", 2);
    EXPECT_EQ(overlay->status(), ZVLoadStatusFail);
    EXPECT_TRUE(ui::isUserInteractionEnabled(overlay)) << "a tap on the failed notice tries again";
}

TEST_F(CardScreens, ColumnsShowTheirCellsHeadersAndMoreButtons) {
    // Must come before the push, because the screen asks for its columns on being shown, without a
    // call from the test.
    setOddColumnSections(server, true);
    auto *columns = push(new ZVHotActViewController);
    waitFor("/api/column", 1);
    ui::CollectionView *cv = columns->collectionView();
    // Stops the test if there are fewer sections, since the view model is read up to index 5
    // below.
    ASSERT_EQ(cv->numberOfSections(), 6);
    EXPECT_FALSE(visibleCells<ActHotEventCollectionCell>(cv).isEmpty());
    EXPECT_EQ(columns->collectionViewLayoutReferenceSizeForHeaderInSection(cv, nullptr, 0), QSizeF(375, 45));
    // A zero size means that section 2 has no header, while section 0 gets one as wide as the 375
    // point screen.
    EXPECT_EQ(columns->collectionViewLayoutReferenceSizeForHeaderInSection(cv, nullptr, 2), QSizeF(0, 0));

    // An uneven section: the rows past its single event show and open nothing.
    const int depth = int(nav->viewControllers().size());
    columns->collectionViewDidSelectItemAtIndexPath(cv, ui::IndexPath::forItem(4, 1));
    // Gives a push that is only queued the time to happen, so that an unchanged depth means
    // something.
    QTest::qWait(20);
    EXPECT_EQ(nav->viewControllers().size(), depth);

    // "More" of an event section opens the event list, of a game section the game list.
    columns->moreBtnClick(columns->viewModel()->itemAt(0));
    EXPECT_EQ(nav->topViewController()->title(), "热门赛事");
    // Popped without animation, so that the columns screen is on top again before the next button
    // is tried.
    nav->popViewControllerAnimated(false);
    columns->moreBtnClick(columns->viewModel()->itemAt(1));
    EXPECT_EQ(nav->topViewController()->title(), "热门游戏");
    nav->popViewControllerAnimated(false);
    columns->moreBtnClick(columns->viewModel()->itemAt(5)); // a style-13 section with events: events
    EXPECT_EQ(nav->topViewController()->title(), "热门赛事");
}

TEST_F(CardScreens, GameListPagesAndHidesLiveCounts) {
    auto *games = push(new ZVGameListController);
    waitFor("/api/game", 1);
    EXPECT_EQ(games->title(), "热门游戏");
    ui::CollectionView *cv = games->collectionView();
    EXPECT_EQ(cv->numberOfItemsInSection(0), 20);
    const auto cells = visibleCells<ActHotGameCollectionCell>(cv);
    // Without cells the loop below would pass without checking anything.
    ASSERT_FALSE(cells.isEmpty());
    for (auto *cell : cells)
        EXPECT_TRUE(cell->bottomContainer()->isHidden()) << "the list never reads live counts";
    games->loadMoreData();
    waitFor("/api/game", 2);
    // The second page is added to the first: 20 games were there, and 11 more make 31.
    EXPECT_EQ(cv->numberOfItemsInSection(0), 31);
}

TEST_F(CardScreens, GameDetailTitleHeaderAndDownload) {
    QList<QUrl> opened;
    // Records the addresses instead of opening them, and returns true as an opener that succeeded
    // would. It holds a reference to the local list, so it must be taken away before the test
    // returns.
    ZVGameDetailController::setUrlOpenerForTesting([&](const QUrl &u) {
        opened << u;
        return true;
    });
    // `record` is the game as the screen receives it. The two titles are those before and after
    // the server's reply, and an empty `opens` means that the download button opens nothing.
    struct Case {
        const char *record;
        QString titleAtFirst, titleAfter, opens;
        bool buttonAtFirst;
    };
    // A name in the record stays as it is. Without the key the title is 游戏 until the reply brings
    // 守望先锋, but a name that is present and empty is shown empty, so a missing key and an empty
    // value are told apart. The third game also has nothing to download, even after the reply.
    const Case cases[] = {
        {R"({"jump_id": "2", "jump_type": "30", "game_name": "王者荣耀", "down_url": "http://x/dl"})",
         "王者荣耀", "王者荣耀", server.baseUrl() + "/download/game/2", true},
        {R"({"jump_id": "5", "jump_type": "30"})", "游戏", "守望先锋", server.baseUrl() + "/download/game/5",
         false},
        {R"({"jump_id": "6", "jump_type": "30", "game_name": ""})", "", "炉石传说", "", false},
    };
    for (const Case &c : cases) {
        opened.clear();
        // Built through the JSON mapper, not by setters, so that a missing key reaches the screen
        // as missing.
        auto game = ZVJSONMapper::modelWithJSON<GameItem>(QJsonDocument::fromJson(c.record).object());
        auto *detail = push(new ZVGameDetailController(game));
        EXPECT_EQ(detail->title(), c.titleAtFirst) << c.record;
        detail->downBtnClick();
        EXPECT_TRUE(opened.isEmpty()) << "nothing opens before the server's record";
        waitFor("/api/game/" + game->jump_id(), 1);
        EXPECT_EQ(detail->title(), c.titleAfter) << c.record;
        detail->downBtnClick();
        // Nothing opened is turned into an empty string, so the third case can use the same
        // comparison as the other two.
        EXPECT_EQ(opened.isEmpty() ? QString() : opened.first().toString(), c.opens) << c.record;
        server.requestLog().clear();
    }
    // An empty function removes the recorder, which refers to a list that dies with this test.
    ZVGameDetailController::setUrlOpenerForTesting({});
}

// Pictures of the screens for scripts/screenshots (written only when ZORV_SCREENSHOT_DIR is set).
TEST_F(CardScreens, Screenshots) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    // The fresh deck's room joins the stand-in's chat relay, as in the client (no chat error on
    // the pictures).
    ASSERT_TRUE(zorvtest::nameStandInPorts(server));
    // Launch options are shared by the process. The guard puts the defaults back on every way out
    // from here on, a failed assertion included.
    const auto restore = qScopeGuard([] { LaunchOptions::current() = LaunchOptions(); });
    ui::Screen::mainScreen().show();
    // Waits for the pictures to load before saving, so that no half-filled screen is shot. A
    // failure names its picture and does not stop the ones after it.
    auto shoot = [](const char *name) {
        EXPECT_TRUE(zorvtest::picturesArrived());
        EXPECT_TRUE(zorvtest::saveScreenshot(QString::fromLatin1(name))) << name;
    };
    auto *fresh = push(new ZVFreshLivingViewController);
    // The fresh page does not load by being pushed; it waits to be told that it is shown, which
    // its page container does in the app.
    fresh->willShowSubController();
    waitFor("/api/fresh", 1);
    // The opening: the cards come in and stop.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto cards = fresh->view()->findChildren<DCKCardView *>();
            // The check for an empty list is needed because none_of is true for no cards at all,
            // which would end the wait before the deck has arrived.
            return !cards.isEmpty() && std::none_of(cards.begin(), cards.end(), [](const DCKCardView *card) {
                return ui::Animator::isAnimating(card);
            });
        },
        5000));
    shoot("cards-deck");
    Finger finger(fresh->view(), nullptr);
    finger.press({120, 420});
    finger.moveBy({120, 420}, {110, 40}, 10);
    // Shot while the finger is still down, to catch the card in mid-drag. The release below is at
    // the point the move reached: 120 + 110 = 230 and 420 + 40 = 460.
    shoot("cards-deck-drag");
    finger.release({230, 460});
    // Ends the showing begun above before another screen takes the window.
    fresh->willDisapearSubController();

    auto *search = push(new SearchViewController);
    shoot("cards-search-hint");
    search->searchTextField()->setText("回放");
    search->searchAction();
    waitFor("/search/room", 1);
    shoot("cards-search-rooms");
    search->searchTextField()->setText("凌");
    search->bt2Action();
    waitFor("/search/master", 1);
    shoot("cards-search-anchors");

    push(new ZVHotActViewController);
    waitFor("/api/column", 1);
    shoot("cards-columns");
    push(new ZVEventListController);
    waitFor("/api/event", 1);
    shoot("cards-event-list");
    auto *rooms = push(new ZVEventContentViewController("3"));
    rooms->setTitle("城市杯 第3轮");
    waitFor("/api/event/3", 1);
    shoot("cards-event-rooms");
    auto *category = push(new ZVCategoryController("2"));
    category->setTitle("王者荣耀");
    waitFor("/api/category/2", 1);
    shoot("cards-category");
    push(new ZVGameListController);
    waitFor("/api/game", 1);
    shoot("cards-game-list");
    for (const char *id : {"2", "3"}) {
        auto game = std::make_shared<GameItem>();
        game->setJump_id(id);
        push(new ZVGameDetailController(game));
        waitFor(QStringLiteral("/api/game/") + id, 1);
        shoot(QByteArray(id) == "2" ? "cards-game-detail" : "cards-game-detail-no-rooms");
        // Also clears the fresh list's request from the start of the test. Without that, the wait
        // for one such request below would be met at once by the old entry.
        server.requestLog().clear();
    }

    // The fresh page whose list did not come: it says so (and asks again by itself).
    SandboxFaults::Fault refused;
    refused.path = QStringLiteral("/api/fresh");
    refused.kind = SandboxFaults::Kind::Status;
    // Added this late because the first fresh page of this test needs a good answer.
    server.http().faults().add(refused);
    auto *failed = push(new ZVFreshLivingViewController);
    failed->willShowSubController();
    waitFor("/api/fresh", 1);
    // The status is polled for up to 5 seconds rather than read once, so the picture is taken when
    // the failed notice is really up.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return KQLoadStatus::statusView(failed->view())->status() == ZVLoadStatusFail; }, 5000));
    shoot("cards-fresh-failed");
}
