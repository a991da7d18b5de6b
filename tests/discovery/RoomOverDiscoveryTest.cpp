// Discovery's screens under a real live room, walked with the finger in the app's window: search
// comes back whole from a room and its anchor page.
#include "tests/net/NetTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/Finger.h"

#include "app/AppResources.h"
#include "app/LaunchOptions.h"
#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVResponseCache.h"
#include "app/router/ZVRouter.h"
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
        ui::Application::shared().setStatusBarHidden(std::nullopt);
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
