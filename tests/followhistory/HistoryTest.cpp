// The history page: the bounded history, read again on every appearance and on a pull, the empty
// state over a grid that stays, and a tap that opens the room.
#include "app/GlobalAppService.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVJSONMapper.h"
#include "app/settings/ZVUtil.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshHeader.h"
#include "app/util/UIViewController+SubVC.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayerView.h"
#include "room/ZVDraggableManager.h"
#include "usercentre/HistoryViewModel.h"
#include "usercentre/ZVHistoryViewController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The records of these tests differ only in their id, and the title is built from it, so comparing
// jump_id() is enough to tell which record is where.
std::shared_ptr<IdsFeedItem> room(const QString &jumpId) {
    auto item = std::make_shared<IdsFeedItem>();
    item->setJump_id(jumpId);
    item->setJump_type(QStringLiteral("20"));
    item->setTitle(QStringLiteral("房间 ") + jumpId);
    return item;
}

QStringList jumpIds(const QList<std::shared_ptr<IdsFeedItem>> &items) {
    QStringList ids;
    for (const auto &i : items)
        ids << i->jump_id();
    return ids;
}

// Of the stored 600 to 1 the first 500 are read, which ends at 101. Saving 300 again only moves
// it, so the size stays at 500. Saving "new" would make 501, so the oldest, 101, drops out and 102
// becomes the last.
TEST(WatchingHistoryBound, TheNewest500AreKeptAndALongerOldListReadsItsNewest500) {
    QVariantList stored;
    for (int i = 600; i >= 1; --i) // as an unbounded writer left it: newest first
        stored << ZVJSONMapper::archive(*room(QString::number(i)));
    // The long list goes straight into the preferences, because the service's own save keeps the
    // list at 500 and could not leave one of 600.
    ZVUtil::setPref(stored, GlobalAppService::kPlayingHistoryKey);
    GlobalAppService &service = GlobalAppService::manager();
    auto before = service.fetchPlayingHistoryListModel();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->size(), 500);
    EXPECT_EQ(before->first()->jump_id(), "600");
    EXPECT_EQ(before->last()->jump_id(), "101");

    service.savePlayingHistoryModel(room("300")); // already in the list: moves to the top
    service.savePlayingHistoryModel(room("new"));
    // Saves finish later than the call that asks for them. Without this wait the stored list could
    // still be the old one of 600 when its size is read.
    service.waitForPendingHistorySaves();
    EXPECT_EQ(ZVUtil::prefForKey(GlobalAppService::kPlayingHistoryKey).toList().size(), 500);
    const auto after = service.fetchPlayingHistoryListModel();
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->size(), 500);
    EXPECT_EQ(jumpIds(after->mid(0, 3)), (QStringList{"new", "300", "600"}));
    EXPECT_EQ(after->last()->jump_id(), "102");
    // Guards against 300 being added at the top while its old place further down stays.
    EXPECT_EQ(jumpIds(*after).count("300"), 1);
}

class HistoryPage : public ::testing::Test {
protected:
    // The page is a child of the host, not a screen of the stack itself, so it has to learn of
    // appearances through the host. The top inset of 60 is what the first test's scroll offset is
    // measured against.
    void SetUp() override {
        host = new ui::ViewController;
        nav = new ui::NavigationController(host);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        page = new ZVHistoryViewController(host);
        SubVC::zv_addSubViewController(host, page, host->view());
        page->setContentInset({0, 60, 0, 48});
    }
    // The room manager and the player are shared by the whole program, so a room opened by one
    // test would still be there in the next.
    void TearDown() override {
        ZVDraggableManager::manager().quitDraggableTVRoom();
        QVPlayerView::sharedPlayerView()->resetPlayer();
    }
    // Ids go from oldest to newest: the last one given ends up first on the page. The clock moves
    // a minute before each save, so no two records fall on the same moment. The saves are not
    // waited for here, which is why callers poll with waitShown().
    void played(const QStringList &ids) {
        for (const QString &id : ids) {
            clock.advance(60);
            GlobalAppService::manager().savePlayingHistoryModel(room(id));
        }
    }
    // The host goes away behind a pushed screen and comes back, as the me tab does.
    void appearAgain() {
        nav->pushViewController(new ui::ViewController, false);
        nav->popViewControllerAnimated(false);
    }
    // Lays the grid out first, so that the cells of the current records exist before they are
    // asked for. The check on the effect view runs for every cell at every poll, not just once the
    // list matches.
    QStringList shown() {
        page->collectionView()->layoutVisibleItems();
        QStringList ids;
        for (int i = 0; i < page->collectionView()->numberOfItemsInSection(0); ++i) {
            auto *cell = qobject_cast<HotSmallStyleCollectionCell *>(
                page->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forRow(i, 0)));
            // A row without a cell or a record ends the list with "?", which equals no id the
            // tests expect, so waitShown() goes on polling instead of accepting a half-filled
            // grid.
            if (!cell || !cell->item())
                return ids << QStringLiteral("?");
            EXPECT_TRUE(cell->effectView()->isHidden());
            ids << cell->item()->jump_id();
        }
        return ids;
    }
    // Compares the whole list, so order, number and duplicates all count. The event loop turns
    // between polls, which lets the page's reading finish.
    bool waitShown(const QStringList &ids) {
        return QTest::qWaitFor([&] { return shown() == ids; }, 5000);
    }
    ZVLoadStatusView *overlay() const { return page->listScreen()->statusView(); }

    // Declared before the window on purpose: members are built in order and destroyed in reverse,
    // so the manual clock is in place before the window and outlasts it.
    ManualClock clock{1'700'000'000.0};
    ui::Window window;
    ui::ViewController *host = nullptr;
    ui::NavigationController *nav = nullptr;
    ZVHistoryViewController *page = nullptr;
};

TEST_F(HistoryPage, ReadAgainOnEveryAppearanceAndPullNewestFirstOnePerRoom) {
    EXPECT_EQ(page->title(), "观看历史");
    // The resting offset is minus the top inset from SetUp(), which puts the first row 60 below
    // the top edge.
    EXPECT_EQ(page->collectionView()->contentOffset(), QPointF(0, -60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay()->status() == ZVLoadStatusEmpty; }, 5000));
    EXPECT_EQ(overlay()->statusLabel()->text(), "还没有播放记录");
    EXPECT_FALSE(page->collectionView()->isHidden()) << "only the overlay covers the grid";

    played({"10001", "10002"});
    appearAgain();
    ASSERT_TRUE(waitShown({"10002", "10001"}));
    EXPECT_EQ(overlay()->status(), ZVLoadStatusSuccess);

    played({"10003", "10001"});
    EXPECT_EQ(shown(), (QStringList{"10002", "10001"})) << "the page keeps its copy until read again";
    appearAgain();
    // 10001 was played again after 10003, so it moves to the front and is listed once; 10002 falls
    // to the end.
    ASSERT_TRUE(waitShown({"10001", "10003", "10002"}));

    played({"10002"});
    // No appearance happens here, so the new order can only come from the pull.
    page->listScreen()->header()->beginRefreshing();
    ASSERT_TRUE(waitShown({"10002", "10001", "10003"}));
    EXPECT_FALSE(page->listScreen()->header()->isRefreshing());
}

TEST_F(HistoryPage, ATapOpensTheRoomOfTheRecord) {
    played({"10004", "10005"});
    appearAgain();
    ASSERT_TRUE(waitShown({"10005", "10004"}));
    // Cleared first, so that a config found after the tap must come from this tap.
    ZVDraggableManager::manager().setConfig(nullptr);
    // Row 1 of 10005, 10004 is the older record, so a page that opened its first row whatever was
    // tapped would fail.
    page->collectionViewDidSelectItemAtIndexPath(page->collectionView(), ui::IndexPath::forRow(1, 0));
    ASSERT_NE(ZVDraggableManager::manager().config(), nullptr);
    EXPECT_EQ(ZVDraggableManager::manager().config()->roomID, "10004");
    ZVDraggableManager::manager().quitDraggableTVRoom();

    // A place the page no longer holds opens nothing.
    ZVDraggableManager::manager().setConfig(nullptr);
    // The page shows two rows, so row 7 lies beyond the list; the config cleared just before has
    // to stay null.
    page->collectionViewDidSelectItemAtIndexPath(page->collectionView(), ui::IndexPath::forRow(7, 0));
    EXPECT_EQ(ZVDraggableManager::manager().config(), nullptr);
}

} // namespace
