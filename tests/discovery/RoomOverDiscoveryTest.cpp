// Discovery's screens under a real live room, walked with the finger in the app's window: search
// comes back whole from a room and its anchor page, and the home banner turns on after a room is
// flung away while the main thread is busy.
#include "tests/net/NetTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/Finger.h"

#include "app/AppResources.h"
#include "app/LaunchOptions.h"
#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVResponseCache.h"
#include "app/router/ZVRouter.h"
#include "discovery/AdBannerCollectionCell.h"
#include "discovery/CYCycleScrollView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/SearchViewController.h"
#include "discovery/SearchViewModel.h"
#include "discovery/ZVHomeViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "player/QVPlayerView.h"
#include "room/ZVAnchorBannerView.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomHooks.h"
#include "room/ZVLivingRoomViewController.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/ZVAnchorViewController.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>

namespace {

// Rooms open through the presenter, as in the app; nothing else is routed.
struct RoomRouter : ZVRouterShell {
    bool canRoute() const override { return true; }
    void showLiveRoom(const QString &roomId) override { ZVLivingRoomViewController::presentRoom(roomId); }
    void push(const ZVRouteTarget &) override {}
};

class RoomOverDiscovery : public nettest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The room's chat and heartbeat connect to this stand-in, as `zorv --services` has them.
        const QString ports =
            QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(
            LaunchOptions::current().parse({QStringLiteral("zorv"), QStringLiteral("--services"), ports}));
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
        initAppResources();
        // A toast an earlier test showed may still be up, on a clock that no longer runs.
        qDeleteAll(TipManager::bars());
        ZVResponseCache::reopenForTesting();
        ZVResponseCache::sharedCache().removeAllObjects();
        HotLivingViewModel::resetThrottleForTesting();
        ZVHomeViewController::resetHintForTesting();
        m_hooks = ZVLivingRoomHooks::shared();
        ZVRouter::setShell(std::make_shared<RoomRouter>());
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
        shell = new ZVTabBarController(window);
        window->setRootViewController(shell);
        window->makeKeyAndVisible();
        ui::Screen::mainScreen().show();
        QApplication::setActiveWindow(&ui::Screen::mainScreen());
        ZVAnchorViewController::installRoomHooks([this] { return nav(); });
    }
    void TearDown() override {
        ui::endEditing(&ui::Screen::mainScreen());
        ZVDraggableManager::manager().quitDraggableTVRoom();
        QVPlayerView::sharedPlayerView()->resetPlayer();
        animate(1);
        delete window;
        ZVRouter::setShell(nullptr);
        ZVLivingRoomHooks::shared() = m_hooks;
        HotLivingViewModel::resetThrottleForTesting();
        LaunchOptions::current() = LaunchOptions();
    }

    ui::NavigationController *nav() const {
        return qobject_cast<ui::NavigationController *>(shell->selectedViewController());
    }
    // Moves the clock on and lets the animation helper's frame timer catch up.
    void animate(double seconds) {
        clock.advance(seconds);
        QTest::qWait(40);
    }
    void settle() {
        for (int i = 0; i < 20; ++i)
            animate(0.05);
    }
    QWidget *screen() const { return &ui::Screen::mainScreen(); }
    QPointF centre(const QWidget *w) const {
        return screen()->mapFromGlobal(w->mapToGlobal(w->rect().center()));
    }
    Finger finger() { return Finger(screen(), &clock); }
    void tap(const QWidget *w) {
        ASSERT_TRUE(w && w->isVisible());
        finger().tap(centre(w));
        QCoreApplication::processEvents();
    }
    // The room the presenter shows once its information (and with it the anchor) has arrived.
    ZVLivingRoomViewController *openedRoom() {
        ZVLivingRoomViewController *room = nullptr;
        const bool loaded = QTest::qWaitFor(
            [&] {
                clock.advance(0.05);
                room = ZVLivingRoomViewController::currentRoom();
                const auto anchor = room ? room->anchorModel() : nullptr;
                return anchor && !anchor->acc_id().isEmpty();
            },
            10000);
        settle();
        return loaded ? room : nullptr;
    }

    ManualClock clock;
    ui::Window *window = nullptr;
    ZVTabBarController *shell = nullptr;

private:
    ZVLivingRoomHooks m_hooks;
};

} // namespace

// Search, a room from an anchor hit, the anchor page from the room's banner, back: the search
// screen shows again what it showed before (status bar, the field with its text, the magnifier),
// and goes on showing it once the room has gone.
TEST_F(RoomOverDiscovery, SearchComesBackWholeFromARoomAndItsAnchorPage) {
    settle();
    tap(nav()->navigationBar()->rightButton());
    settle();
    auto *search = qobject_cast<SearchViewController *>(nav()->topViewController());
    ASSERT_NE(search, nullptr);

    // A live anchor of the sample data, whatever it is called.
    SearchViewModel every{QString()};
    every.setIsMaster(true);
    bool listed = false;
    every.reloadDataWith([&](const std::optional<ZVError> &) { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 10000));
    QString nick;
    for (qsizetype i = 0; i < every.hitCount() && nick.isEmpty(); ++i)
        if (const auto hit = every.hitAt(i); hit->room() && hit->room()->vdo_status() == 1 && hit->master())
            nick = hit->master()->nick_name();
    ASSERT_FALSE(nick.isEmpty());

    tap(search->masterTab());
    search->searchTextField()->setText(nick); // typed with the input method
    ui::SystemKeyboard &keyboard = ui::SystemKeyboard::shared();
    ASSERT_TRUE(keyboard.isVisible());
    finger().tap(keyboard.panel()->mapTo(screen(), keyboard.keyFrame(QStringLiteral("搜索")).center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return search->viewModel() && search->viewModel()->hitCount() > 0; }, 10000));
    settle();
    search->collectionView()->layoutVisibleItems();
    const QImage before = screen()->grab(QRect(0, 20, 375, 84)).toImage();

    ui::CollectionViewCell *row = search->collectionView()->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr);
    finger().tap(screen()->mapFromGlobal(row->mapToGlobal(QPoint(40, row->height() / 2))));
    ZVLivingRoomViewController *room = openedRoom();
    ASSERT_NE(room, nullptr);
    tap(room->anchorBanner()->icon());
    settle();
    ASSERT_TRUE(ZVLivingRoomHooks::shared().isAnchorPage(nav()->topViewController()));
    EXPECT_TRUE(ZVDraggableManager::manager().isSmall());
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden())
        << "the room in its window covers no status bar";

    tap(nav()->navigationBar()->backButton());
    settle();
    ASSERT_EQ(nav()->topViewController(), search);
    const auto whole = [&] {
        EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
        EXPECT_EQ(ui::frame(nav()->navigationBar()).y(), 20);
        for (QWidget *w : {static_cast<QWidget *>(search->searchTextField()),
                           static_cast<QWidget *>(search->searchBtn())}) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->parentWidget(), nav()->navigationBar());
        }
        EXPECT_EQ(search->searchTextField()->text(), nick);
    };
    whole();
    EXPECT_TRUE(zorvtest::saveScreenshot(QStringLiteral("search-back-from-anchor-page"),
                                         {nick, QStringLiteral("直播间"), QStringLiteral("主播")}));
    EXPECT_EQ(screen()->grab(QRect(0, 20, 375, 84)).toImage(), before) << "the bar and the tabs as they were";

    ZVDraggableManager::manager().quitDraggableTVRoom();
    settle();
    whole();
}

// Home, a room, the room dragged into its window and flung out to the left while the banner turns
// a page. The room's leaving keeps the main thread busy, so the turn's next frame runs late, a hair
// short of the page; the banner still comes to rest on the page and turns on every period.
TEST_F(RoomOverDiscovery, TheHomeBannerTurnsOnAfterARoomIsFlungAwayUnderLoad) {
    auto *home = qobject_cast<ZVHomeViewController *>(nav()->topViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->viewModel()->items().size() > 2; }, 10000));
    ui::CollectionView *list = home->collectionView();
    list->layoutVisibleItems();
    auto *bannerCell = qobject_cast<AdBannerCollectionCell *>(list->cellForItemAtIndexPath({0, 0}));
    ASSERT_NE(bannerCell, nullptr);
    CYCycleScrollView *banner = bannerCell->cycleView();
    ASSERT_TRUE(banner->isTimerRunning());
    // The banner got its pictures, and with them its period, before the clock moved.
    const qint64 periodStartNs = clock.monotonicNs();
    settle();

    ui::CollectionViewCell *roomCell = list->cellForItemAtIndexPath({2, 0});
    ASSERT_NE(roomCell, nullptr);
    finger().tap(screen()->mapFromGlobal(roomCell->mapToGlobal(QPoint(roomCell->width() / 2, 40))));
    ZVLivingRoomViewController *room = openedRoom();
    ASSERT_NE(room, nullptr);
    finger().drag(centre(room->playerView()), {0, 480}, 20);
    settle();
    ASSERT_TRUE(ZVDraggableManager::manager().isSmall());
    const QPointF window = centre(room->playerView());
    ASSERT_GT(window.y(), 500);

    // The fling starts 0.15 s before the banner's period runs out.
    constexpr qint64 period = 5'000'000'000;
    const qint64 turnNs = periodStartNs + ((clock.monotonicNs() - periodStartNs) / period + 1) * period;
    animate(double(turnNs - 150'000'000 - clock.monotonicNs()) / 1e9);
    const int page = banner->currentItem();
    ASSERT_EQ(banner->mainView()->contentOffset().x(), page * 375.0) << "at rest before its turn";
    QPointer<ZVLivingRoomViewController> flung(room);
    finger().drag(window, {-200, 0}, 8);
    animate(double(turnNs + 280'000'000 - clock.monotonicNs()) / 1e9);
    const qreal turning = banner->mainView()->contentOffset().x();
    ASSERT_TRUE(turning > page * 375.0 && turning < (page + 1) * 375.0) << "turning as the room leaves";
    // Busy until 50 microseconds before the turn's end: the overdue frame runs only then.
    clock.setMonotonicNs(turnNs + 300'000'000 - 50'000);
    animate(0);
    settle();
    ASSERT_TRUE(flung.isNull() || flung->isQuit());
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    EXPECT_EQ(banner->mainView()->contentOffset().x(), (page + 1) * 375.0) << "at rest on the page";

    for (int turn = 2; turn <= 3; ++turn) {
        animate(5.0);
        settle();
        EXPECT_EQ(banner->currentItem(), page + turn) << "turn " << turn;
    }
    EXPECT_TRUE(zorvtest::saveScreenshot(QStringLiteral("home-banner-after-fling")));
}
