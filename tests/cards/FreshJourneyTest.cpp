// The fresh deck in the program as it starts (the application delegate with its shell, router and
// room presenter) against the in-process stand-in, walked with the finger: a room a launch address
// opens over the page closes the card's room, and once the user leaves it the top card plays again.
#include "Screenshot.h"
#include "StandInPorts.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ui/Finger.h"

#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "app/ZVTabBarController.h"
#include "discovery/FreshLivingCardView.h"
#include "discovery/ZVFreshLivingViewController.h"
#include "discovery/ZVPageNavbar.h"
#include "discovery/ZVPageViewController.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerView.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomViewController.h"
#include "sandbox/SandboxRequestLog.h"

#include <QElapsedTimer>

namespace {

class FreshJourney : public nettest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The room's chat and heartbeat reach this stand-in, as `zorv --services` has them.
        ASSERT_TRUE(zorvtest::nameStandInPorts(server));
        delegate.services().isLogin = [] { return false; };
        delegate.services().checkVersion = [] {};
        delegate.applicationDidFinishLaunchingWithOptions({});
        CrashReporter::stop(); // the launch starts it for the process
        settle(1);
    }
    void TearDown() override {
        ZVDraggableManager::manager().quitDraggableTVRoom();
        QVPlayerView::sharedPlayerView()->resetPlayer();
        settle(1);
        delete delegate.window();
        LaunchOptions::current() = LaunchOptions();
    }

    static QWidget *screen() { return &ui::Screen::mainScreen(); }
    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            QTest::qWait(5);
        }
    }
    // Runs the event loop and the clock until `done`, for at most `ms` of wall time.
    bool waitUntil(const std::function<bool()> &done, int ms = 15000) {
        return QTest::qWaitFor(
            [&] {
                clock.advance(0.02);
                return done();
            },
            ms);
    }
    void tapAt(const QPointF &onScreen) {
        Finger(screen(), &clock).tap(onScreen);
        settle(0.5);
    }
    void tap(const QWidget *w) {
        ASSERT_TRUE(w && w->isVisible());
        tapAt(w->mapTo(screen(), QPointF(w->width() / 2.0, w->height() / 2.0)));
    }
    // The room shown now, when it plays in the card on top of the deck.
    ZVLivingRoomViewController *roomInTopCard(ZVFreshLivingViewController *fresh) const {
        FreshLivingCardView *card = fresh->topCard();
        ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
        if (!card || !card->currentModel() || !room || room->isQuit() || !room->viewIfLoaded())
            return nullptr;
        const bool inCard = card->livingIcon()->isAncestorOf(room->view()) && room->view()->isVisible();
        return inCard && room->roomID() == card->currentModel()->jump_id() ? room : nullptr;
    }

    // The live tab's 新鲜 page, tapped open, once its top card plays; null when it does not.
    ZVFreshLivingViewController *openFresh() {
        ZVTabBarController *tabs = delegate.appRootViewController();
        ui::TabBar *bar = tabs ? tabs->tabBar() : nullptr;
        if (!bar)
            return nullptr;
        tapAt(bar->mapTo(screen(), bar->itemRect(2).center()));
        auto *nav = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
        auto *pages = nav ? qobject_cast<ZVPageViewController *>(nav->topViewController()) : nullptr;
        if (!pages)
            return nullptr;
        for (ui::Label *title : pages->pageingNavbar()->titleLabels())
            if (title->text() == QStringLiteral("新鲜"))
                tap(title);
        auto *fresh = qobject_cast<ZVFreshLivingViewController *>(pages->getPageViewControllerAtIndex(1));
        const bool plays = fresh && waitUntil([&] {
                               return roomInTopCard(fresh) &&
                                      QVPlayerView::sharedPlayerView()->state() == QVPlayerView::StatePlaying;
                           });
        return plays ? fresh : nullptr;
    }

    ManualClock clock;
    AppDelegate delegate;
};

} // namespace

TEST_F(FreshJourney, TheTopCardPlaysAgainWhenARoomALaunchAddressOpenedOverItIsLeft) {
    ZVFreshLivingViewController *fresh = openFresh();
    ASSERT_NE(fresh, nullptr) << "the top card plays";
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    const QString cardRoom = roomInTopCard(fresh)->roomID();

    delegate.applicationOpenURL(QStringLiteral("vantoktv://open?jump_type=20&jump_id=10005"));
    ZVLivingRoomViewController *over = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        over = ZVLivingRoomViewController::currentRoom();
        return over && over->roomID() == "10005" && over->view()->parentWidget() == delegate.window() &&
               ui::frame(over->view()) == QRectF(0, 0, 375, 667);
    }));
    settle(0.5);
    EXPECT_EQ(roomInTopCard(fresh), nullptr) << "the room over the page took the card's place";

    // The user leaves the room with its back button: the page is in sight again, and its card plays.
    tap(over->playerView()->controlView()->backBtn());
    QElapsedTimer left;
    left.start();
    ASSERT_TRUE(waitUntil([&] { return roomInTopCard(fresh) != nullptr; }, 2000))
        << "the card still shows its cover " << left.elapsed() << " ms after the room was left";
    EXPECT_EQ(roomInTopCard(fresh)->roomID(), cardRoom);
    EXPECT_TRUE(waitUntil([&] { return player->state() == QVPlayerView::StatePlaying; }));
    settle(1); // the bars the room showed fade out
    EXPECT_TRUE(zorvtest::showsPicture(fresh->topCard()->livingIcon())) << "the card's video is in sight";
    EXPECT_TRUE(
        zorvtest::saveScreenshot(QStringLiteral("cards-fresh-after-room"), {QStringLiteral("进入直播间")}));
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 1) << "the deck keeps its list";
}

// A tap on the playing card's video leaves the shell where it was: the status strip and the page's
// bar under it stay, and the room stays a card, its bars hidden and no way back on it (the tap
// grew the room to the whole screen inside the card, hid the strip and lifted the bar to the top).
TEST_F(FreshJourney, ATapOnThePlayingCardLeavesTheShellWhereItWas) {
    ZVFreshLivingViewController *fresh = openFresh();
    ASSERT_NE(fresh, nullptr) << "the top card plays";
    auto *nav =
        qobject_cast<ui::NavigationController *>(delegate.appRootViewController()->selectedViewController());
    ASSERT_NE(nav, nullptr);
    ZVLivingRoomViewController *room = roomInTopCard(fresh);
    const QRectF cardFrame = ui::frame(room->view());
    const QRectF barFrame = ui::frame(nav->navigationBar());
    ASSERT_EQ(barFrame.y(), ui::StatusBar::kHeight);

    tap(fresh->topCard()->livingIcon());
    settle(1);
    EXPECT_EQ(roomInTopCard(fresh), room) << "the card's room plays on in its card";
    EXPECT_EQ(ui::frame(room->view()), cardFrame);
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(ui::StatusBar::shared().isVisible());
    EXPECT_EQ(ui::frame(nav->navigationBar()), barFrame);
    settle(8); // past the bars' time to fade
    EXPECT_EQ(ui::alpha(room->playerView()->controlView()->backBtn()), 0) << "no way back on a card";
    EXPECT_TRUE(
        zorvtest::saveScreenshot(QStringLiteral("cards-fresh-card-tapped"), {QStringLiteral("进入直播间")}));
}
