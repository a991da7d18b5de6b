// The cells of search, columns, events and games: what they show for a record, and the anchor
// row's follow button against the stand-in service.
#include "NetworkWait.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/SampleLogin.h"

#include "app/net/ZVJSONMapper.h"
#include "app/session/TokenItem.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserItem.h"
#include "app/session/UserViewModel.h"
#include "discovery/ActHotEventCollectionCell.h"
#include "discovery/ActHotGameCollectionCell.h"
#include "discovery/GameDetailHeaderView.h"
#include "discovery/SearchCollectionViewCell.h"
#include "discovery/ZVEventListCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxSessions.h"

using namespace nettest;

namespace {

// Text that does not parse to an object gives an empty one, so a typing error in a test's JSON
// shows up as a record with nothing set.
template <class T> std::shared_ptr<T> record(const char *json) {
    return ZVJSONMapper::modelWithJSON<T>(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(CardCells, EventAndGameCellsShowTheirRecords) {
    struct Case {
        qint64 status;
        bool listBadge; // the event list shows a badge
        bool columnEnd; // the column cell shows the end badge (else the start badge)
    };
    // The two cells part ways at status 1: the list row hides its badge, while the column cell
    // keeps the start badge. Status 0 shows the start badge in the column too, and status 2 the
    // end badge.
    const Case cases[] = {{0, true, false}, {1, false, false}, {2, true, true}};
    for (const Case &c : cases) {
        auto event = std::make_shared<EventItem>();
        event->setStatus(c.status);
        event->setTitle("杯赛");
        ZVEventListCell row;
        row.setItem(event);
        EXPECT_EQ(!row.statusImgView()->isHidden(), c.listBadge) << c.status;
        EXPECT_EQ(row.timeLabel()->text(), "开始") << "no start time";
        ActHotEventCollectionCell column;
        column.setItem(event);
        EXPECT_FALSE(column.statusImgView()->isHidden());
        EXPECT_EQ(column.statusImgView()->image().toImage() ==
                      ui::imageNamed(QStringLiteral("column_match_status_end")).toImage(),
                  c.columnEnd)
            << c.status;
    }
    EXPECT_EQ(ZVEventListCell::cellSize(375), QSizeF(345, 103.5));

    ActHotGameCollectionCell game;
    game.setModel(record<GameItem>(R"({"game_name": "王者", "live_count": 12})"));
    EXPECT_EQ(game.titleLabel()->text(), "王者");
    EXPECT_FALSE(game.bottomContainer()->isHidden());
    EXPECT_EQ(game.countLabel()->text(), "12");
    // The same cell takes a second game, as a reused cell would, so the container shown for 12
    // live rooms has to be hidden again for none.
    game.setModel(record<GameItem>(R"({"game_name": "炉石", "live_count": 0})"));
    EXPECT_TRUE(game.bottomContainer()->isHidden());
}

TEST(CardCells, TheDownloadButtonShowsForEveryRecordWithAnAddress) {
    GameDetailHeaderView header;
    struct Step {
        const char *game;
        bool button;
    };
    // A game opened from a room has no address; the server's record then brings one.
    const Step steps[] = {{R"({"game_name": "王者"})", false},
                          {R"({"game_name": "王者", "down_url": "http://x/dl"})", true},
                          {R"({"down_url": "ftp"})", false},
                          {R"({"down_url": "http:"})", true}};
    for (const Step &s : steps) {
        header.setItem(record<GameItem>(s.game));
        EXPECT_EQ(!header.downBtn()->isHidden(), s.button) << s.game;
    }
    header.setItem(nullptr);
    EXPECT_TRUE(header.imgView()->isHidden());
    EXPECT_EQ(GameDetailHeaderView::headerSize(375), QSizeF(375, 126));
}

namespace {

// Puts one search row on a live window with a navigation controller, which the login sheet needs
// to be presented, and feeds it an anchor who is live and not yet followed. Tests queue the
// service's replies with answer(), click the button, then use waitFor() before looking at the row
// or its record.
class AnchorRow : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_unique<ui::Window>();
        auto *root = new ui::ViewController;
        nav = new ui::NavigationController(root);
        nav->setParent(window.get());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        cell = new SearchCollectionViewCell(root->view());
        ui::setFrame(cell, QRectF(0, 100, 375, 87));
        cell->show();
        // The room's master_id and the jump_id differ on purpose, so a follow request shows which
        // of the two it was built from.
        hit = record<SearchSingleResultItem>(
            R"({"jump_id": "10001", "room": {"master_id": "20001", "vdo_status": 1},
                "master": {"nick_name": "凌霜", "follow_number": 2468, "is_follow": 0}})");
        cell->setItem(hit);
    }
    void TearDown() override {
        window.reset();
        // The logged-in user lives in a shared instance that outlasts the fixture, and would
        // otherwise leave the next test logged in.
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    QString loginSampleUser() { return zorvtest::logInSampleUser(server, zorvtest::LoginNotice::Silent); }
    // Queues one reply for a path and has to be called before the click that should receive it.
    // Replies for the same path are used up in the order they were added. A code of 0 means
    // success, any other a refusal, and a delay holds the reply back by that many milliseconds.
    void answer(const QString &path, int code, int delayMs = 0) {
        SandboxFaults::Fault f;
        f.path = path;
        f.kind = delayMs ? SandboxFaults::Kind::Delay : SandboxFaults::Kind::Envelope;
        f.code = code;
        f.message = code ? QStringLiteral("关注失败") : QStringLiteral("关注成功");
        f.delay_ms = delayMs;
        server.http().faults().add(f);
    }
    // The count is the total for the path since the log began, not the number of further calls, so
    // a second follow waits for 2. After the request is seen, the reply must also have been
    // handled, or the button would be read too early.
    void waitFor(const QString &path, int count) {
        ASSERT_TRUE(server.requestLog().waitFor(path, count));
        ASSERT_TRUE(zorvtest::repliesHandled());
    }

    std::unique_ptr<ui::Window> window;
    ui::NavigationController *nav = nullptr;
    SearchCollectionViewCell *cell = nullptr;
    std::shared_ptr<SearchSingleResultItem> hit;
};

const QString kFollow = QStringLiteral("/member/friends/follow");
const QString kUnfollow = QStringLiteral("/api/user/delfollow");

} // namespace

TEST_F(AnchorRow, ShowsTheAnchorAndAsksForLoginFirst) {
    EXPECT_EQ(cell->nameLabel()->text(), "凌霜");
    EXPECT_EQ(cell->subTitleLabel()->text(), "2468关注");
    EXPECT_FALSE(cell->livImageView()->isHidden());
    EXPECT_FALSE(cell->selBtn()->isSelected());
    cell->selBtn()->click();
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(server.requestLog().count(kFollow), 0);
    EXPECT_NE(nav->presentedViewController(), nullptr) << "the login sheet";

    // The user's own row has no follow button; an ended room no badge.
    const QString me = loginSampleUser();
    // The row gets a copy, so giving it another room leaves the fixture's record as it was. The
    // new room carries no live status, which is why the badge goes as well.
    auto own = std::make_shared<SearchSingleResultItem>(*hit);
    auto room = std::make_shared<SearchRoomItem>();
    room->setMaster_id(me);
    own->setRoom(room);
    cell->setItem(own);
    EXPECT_TRUE(cell->selBtn()->isHidden());
    EXPECT_TRUE(cell->livImageView()->isHidden());
}

TEST_F(AnchorRow, FollowRevertsOnFailureSendsOnceForADoubleTapAndUnfollowsNext) {
    loginSampleUser();
    answer(kFollow, 140001);
    cell->selBtn()->click();
    EXPECT_TRUE(cell->selBtn()->isSelected()) << "the button runs ahead of the service";
    waitFor(kFollow, 1);
    // The refusal takes back what the click showed in advance: the button is unselected again and
    // the record still says 0, so the next click is another follow.
    EXPECT_FALSE(cell->selBtn()->isSelected());
    EXPECT_EQ(hit->master()->is_follow(), 0);

    answer(kFollow, 0);
    cell->selBtn()->click();
    cell->selBtn()->click(); // while the call runs: ignored
    waitFor(kFollow, 2);
    // Two is the refused follow plus one for the double tap. Had the second tap been sent, it
    // would have been a third follow or an unfollow.
    EXPECT_EQ(server.requestLog().count(kFollow), 2);
    EXPECT_EQ(hit->master()->is_follow(), 1);
    EXPECT_TRUE(cell->selBtn()->isSelected());
    EXPECT_EQ(cell->subTitleLabel()->text(), "2468关注") << "the count is the service's business";
    EXPECT_EQ(server.requestLog().entries(kFollow).last().params.value("follow_id").toString(), "20001");

    // The record now says 1, so the same button goes to the unfollow path, which needs a reply of
    // its own.
    answer(kUnfollow, 0);
    cell->selBtn()->click();
    waitFor(kUnfollow, 1);
    EXPECT_EQ(hit->master()->is_follow(), 0);
    EXPECT_FALSE(cell->selBtn()->isSelected());
}

TEST_F(AnchorRow, AReplyReachingAReusedCellLeavesTheOtherAnchorsButtonAlone) {
    loginSampleUser();
    answer(kFollow, 140001, 0);
    answer(kFollow, 0, 300); // the next follow answers late
    // First a quick refusal to take the first fault, then the slow one.
    cell->selBtn()->click();
    // The first call must be over before the second click, which would otherwise be ignored as a
    // double tap.
    waitFor(kFollow, 1);
    cell->selBtn()->click();
    auto other =
        record<SearchSingleResultItem>(R"({"room": {"master_id": "20002"}, "master": {"is_follow": 1}})");
    // The cell changes to anchor 20002 while the reply for 20001 is still held back for 300 ms.
    // The button now stands for the new record, and the late reply may touch neither.
    cell->setItem(other);
    EXPECT_TRUE(cell->selBtn()->isSelected());
    waitFor(kFollow, 2);
    EXPECT_TRUE(cell->selBtn()->isSelected()) << "another anchor's button is left alone";
    EXPECT_EQ(other->master()->is_follow(), 1);
}
