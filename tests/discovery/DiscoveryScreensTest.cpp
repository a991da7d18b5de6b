// The home screen, the hot list and the paged container against the stand-in service, in the app's
// own window and tabs; also the pictures scripts/screenshots keeps of them.
#include "NetworkWait.h"
#include "PictureCache.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/Finger.h"

#include "app/AppResources.h"
#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVResponseCache.h"
#include "app/router/ZVRouter.h"
#include "app/session/UserViewModel.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshFooter.h"
#include "discovery/AdHotcolonmCollectionCell.h"
#include "discovery/AdLongCollectionCell.h"
#include "discovery/HomeHotSectionHeadView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/SearchCollectionViewCell.h"
#include "discovery/SearchViewController.h"
#include "discovery/SearchViewModel.h"
#include "discovery/ZVHomeViewController.h"
#include "discovery/ZVHotLivingViewController.h"
#include "discovery/ZVPageNavbar.h"
#include "discovery/ZVPageViewController.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxSessions.h"

#include <QApplication>
#include <QScopeGuard>

#include <optional>

using namespace nettest;

namespace {

struct RecordingShell : ZVRouterShell {
    QStringList rooms;
    QList<ZVRouteTarget> pushed;
    bool canRoute() const override { return true; }
    void showLiveRoom(const QString &roomId) override { rooms << roomId; }
    void push(const ZVRouteTarget &target) override { pushed << target; }
};

void save(const QString &name) {
    // Pictures for people to look at wait for the room pictures; the test run does not.
    if (!qEnvironmentVariable("ZORV_SCREENSHOT_DIR").isEmpty()) {
        EXPECT_TRUE(zorvtest::picturesArrived());
    }
    EXPECT_TRUE(zorvtest::saveScreenshot(name));
}

// The app's window and tabs aimed at an in-process stand-in.
class DiscoveryScreens : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        initAppResources();
        ZVResponseCache::reopenForTesting();
        ZVResponseCache::sharedCache().removeAllObjects();
        HotLivingViewModel::resetThrottleForTesting();
        ZVHomeViewController::resetHintForTesting();
        ZVRouter::setShell(router);
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
    }
    void TearDown() override {
        delete window;
        ZVRouter::setShell(nullptr);
        HotLivingViewModel::resetThrottleForTesting();
    }
    ZVTabBarController *showShell() {
        auto *shell = new ZVTabBarController(window);
        window->setRootViewController(shell);
        window->makeKeyAndVisible();
        ui::Screen::mainScreen().show();
        return shell;
    }
    template <class Screen> Screen *rootOf(ZVTabBarController *shell, int tab) {
        shell->setSelectedIndex(tab);
        auto *nav = qobject_cast<ui::NavigationController *>(shell->selectedViewController());
        return qobject_cast<Screen *>(nav->viewControllers().front());
    }
    // The home tab, once its list is there: the list is built just after the window's first frame.
    ZVHomeViewController *homeOf(ZVTabBarController *shell) {
        auto *home = rootOf<ZVHomeViewController>(shell, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return home->listScreen() != nullptr; }, 5000));
        return home;
    }
    static int overlay(ZVListScreen *list) { return list->statusView()->status(); }
    void failNext(const QString &path, int count = 1) {
        SandboxFaults::Fault f;
        f.path = path;
        f.kind = SandboxFaults::Kind::Status;
        f.status = 500;
        f.count = count;
        server.http().faults().add(f);
    }

    std::shared_ptr<RecordingShell> router = std::make_shared<RecordingShell>();
    ui::Window *window = nullptr;
};

} // namespace

TEST_F(DiscoveryScreens, HomeShowsEverySectionAtItsSizeAndRoutesItsTaps) {
    ZVTabBarController *shell = showShell();
    auto *home = homeOf(shell);
    ASSERT_TRUE(home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->viewModel()->items().size() == 7; }, 10000));
    EXPECT_EQ(overlay(home->listScreen()), ZVLoadStatusSuccess);
    ui::CollectionView *cv = home->collectionView();
    ui::CollectionViewLayout *layout = cv->collectionViewLayout();
    // Sections: banner, columns, featured (13, titled, no jump type), long ad, hot (14, empty
    // title), short ads, and one of a style the client does not know.
    const struct {
        int items;
        QSizeF size;
        QMarginsF inset;
        QSizeF header;
    } sections[] = {
        {1, {375, 210.9375}, {}, {0, 0}},
        {1, {375, 94}, {0, 0, 0, 10}, {375, 45}},
        {2, {355, 210.9375}, {10, 0, 10, 10}, {375, 45}},
        {1, {355, 60}, {10, 0, 10, 10}, {0, 0}},
        {4, {172.5, 131.03125}, {10, 0, 10, 10}, {375, 45}},
        {2, {172.5, 60}, {10, 0, 10, 10}, {0, 0}},
        {1, {0, 0}, {10, 0, 10, 10}, {375, 45}},
    };
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(home->collectionViewNumberOfItemsInSection(cv, s), sections[s].items);
        EXPECT_EQ(*home->collectionViewLayoutSizeForItemAtIndexPath(cv, layout, {s, 0}), sections[s].size);
        EXPECT_EQ(*home->collectionViewLayoutInsetForSectionAtIndex(cv, layout, s), sections[s].inset);
        EXPECT_EQ(*home->collectionViewLayoutReferenceSizeForHeaderInSection(cv, layout, s),
                  sections[s].header);
    }
    save(QStringLiteral("home-top"));

    // A room of the two-column section opens its room; the header's "more" routes the section.
    cv->scrollToItemAtIndexPath({4, 0}, ui::CollectionView::ScrollPositionTop, false);
    cv->layoutVisibleItems();
    save(QStringLiteral("home-rooms-and-ads"));
    home->collectionViewDidSelectItemAtIndexPath(cv, {4, 1});
    EXPECT_EQ(router->rooms, QStringList{"10004"});
    auto *head = static_cast<HomeHotSectionHeadView *>(
        cv->supplementaryViewForElementKind(ui::ElementKind::SectionHeader, 4));
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->moreBtn()->isHidden());
    emit head->moreBtn()->touchUpInside();
    ASSERT_EQ(router->pushed.size(), 1);
    EXPECT_EQ(router->pushed[0].screen, ZVRouteTarget::Screen::Category);
    EXPECT_EQ(router->pushed[0].title, "普通分类");
    home->collectionViewDidSelectItemAtIndexPath(cv, {6, 0}); // unknown style: nothing
    home->collectionViewDidSelectItemAtIndexPath(cv, {9, 0}); // no such section
    EXPECT_EQ(router->rooms.size(), 1);
}

// The wide ad's close mark is drawn at the right edge, vertically centred, at its picture's size,
// and takes a tap for nothing; a tap elsewhere on the ad opens it. The user scrolls to it with the
// finger.
TEST_F(DiscoveryScreens, TheWideAdShowsItsCloseMarkWhichDoesNothing) {
    ZVTabBarController *shell = showShell();
    auto *home = homeOf(shell);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->viewModel()->items().size() == 7; }, 10000));
    ui::CollectionView *cv = home->collectionView();
    QWidget &screen = ui::Screen::mainScreen();
    ManualClock clock;
    Finger finger(&screen, &clock);
    // Wholly between the navigation bar and the tab bar.
    const auto adInSight = [&] {
        const QWidget *ad = cv->cellForItemAtIndexPath({3, 0});
        const int barTop = shell->tabBar()->mapTo(&screen, QPoint(0, 0)).y();
        return ad && ad->isVisible() && ad->mapTo(&screen, QPoint(0, 0)).y() >= 64 &&
               ad->mapTo(&screen, QPoint(0, ad->height())).y() <= barTop;
    };
    for (int drag = 0; drag < 12 && !adInSight(); ++drag) {
        finger.dragAndHold({187, 450}, {0, -120}, 10);
        clock.advance(1); // at rest before the next look
    }
    ASSERT_TRUE(adInSight()) << "scrolled to " << cv->contentOffset().y();
    auto *ad = qobject_cast<AdLongCollectionCell *>(cv->cellForItemAtIndexPath({3, 0}));
    ASSERT_NE(ad, nullptr);
    // Still pixels: the ad's picture has arrived (or failed) before the screen is looked at.
    (void)QTest::qWaitFor([&] { return ad->icon()->contentMode() == ui::ContentMode::AspectFit; }, 5000);
    QTest::qWait(20);
    const QRect cell(ad->mapTo(&screen, QPoint(0, 0)), ad->size());
    const auto grab = [&] {
        QImage image = screen.grab(cell).toImage();
        image.setDevicePixelRatio(1);
        return image.scaled(cell.size());
    };
    const QImage with = grab();
    ad->cancleBtn()->hide();
    const QImage without = grab();
    ad->cancleBtn()->show();
    QRect mark;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                mark |= QRect(x, y, 1, 1);
    // The drawing: a dark round mark 18 points across in a 22-point picture, a white cross on it.
    const QSizeF picture = ui::imageNamed(QStringLiteral("Home_Ad_close")).deviceIndependentSize();
    ASSERT_EQ(picture, QSizeF(22, 22));
    ASSERT_FALSE(mark.isEmpty()) << "no close mark on the ad";
    const QPointF expected(cell.width() - 11, cell.height() / 2.0);
    EXPECT_NEAR(QRectF(mark).center().x(), expected.x(), 1.0);
    EXPECT_NEAR(QRectF(mark).center().y(), expected.y(), 1.0);
    EXPECT_GE(mark.width(), 16);
    EXPECT_LE(mark.width(), 22);
    const QPoint middle = expected.toPoint(), ring = middle - QPoint(0, 6);
    EXPECT_GT(qGray(with.pixel(middle)), 200) << "the white cross";
    EXPECT_LT(qGray(with.pixel(ring)), qGray(without.pixel(ring)) * 0.7 + 1) << "the dark round mark";

    // The mark's middle and the edges of its drawing.
    for (const QPointF &onMark :
         {expected, expected + QPointF(-8, 0), expected + QPointF(0, -8), expected + QPointF(0, 8)}) {
        finger.tap(QPointF(cell.topLeft()) + onMark);
        clock.advance(0.5);
    }
    EXPECT_TRUE(router->pushed.isEmpty()) << "the close mark does nothing";
    EXPECT_TRUE(router->rooms.isEmpty());
    finger.tap(QPointF(cell.topLeft()) + QPointF(60, cell.height() / 2.0));
    ASSERT_EQ(router->pushed.size(), 1);
    EXPECT_EQ(router->pushed[0].screen, ZVRouteTarget::Screen::Web);
    EXPECT_TRUE(router->pushed[0].address.endsWith(QStringLiteral("/events/live")))
        << router->pushed[0].address.toStdString();
    save(QStringLiteral("home-wide-ad"));
}

// Search from the home screen's magnifier, on the anchors' tab, for `text` (typed with the input
// method, sent with the keyboard's search key), walked with the finger; its first page's rows laid
// out. Null when it shows no hits.
class AnchorSearch {
public:
    explicit AnchorSearch(ZVTabBarController *shell)
        : m_shell(shell), m_finger(&ui::Screen::mainScreen(), &m_clock) {}
    ZVTabBarController *shell() const { return m_shell; }
    void step(double seconds) { m_clock.advance(seconds); }
    void tap(const QWidget *w, std::optional<QPointF> at = std::nullopt) {
        m_finger.tap(w->mapTo(screen(), at.value_or(QPointF(w->width() / 2.0, w->height() / 2.0))));
        m_clock.advance(0.6);
    }
    SearchViewController *search(const QString &text) {
        QApplication::setActiveWindow(screen()); // inputs take the caret only in the active window
        auto *nav = qobject_cast<ui::NavigationController *>(m_shell->selectedViewController());
        if (QWidget *magnifier = nav->navigationBar()->rightButton())
            tap(magnifier);
        auto *search = qobject_cast<SearchViewController *>(nav->topViewController());
        ui::SystemKeyboard &keyboard = ui::SystemKeyboard::shared();
        if (!search || !keyboard.isVisible())
            return nullptr;
        tap(search->masterTab());
        search->searchTextField()->setText(text);
        m_finger.tap(keyboard.panel()->mapTo(screen(), keyboard.keyFrame(QStringLiteral("搜索")).center()));
        const bool hits = QTest::qWaitFor(
            [&] { return search->viewModel() && search->viewModel()->hitCount() > 0; }, 10000);
        ui::endEditing(screen());
        m_clock.advance(0.6);
        search->collectionView()->layoutVisibleItems();
        return hits ? search : nullptr;
    }
    static SearchCollectionViewCell *row(SearchViewController *search, int item) {
        return qobject_cast<SearchCollectionViewCell *>(
            search->collectionView()->cellForItemAtIndexPath({0, item}));
    }

private:
    static QWidget *screen() { return &ui::Screen::mainScreen(); }
    ZVTabBarController *m_shell;
    ManualClock m_clock;
    Finger m_finger;
};

// The shell shown, on its home screen once its list is there, and an anchor search to walk from it.
std::unique_ptr<AnchorSearch> anchorSearchFrom(ZVTabBarController *shell, ZVHomeViewController *home) {
    return home ? std::make_unique<AnchorSearch>(shell) : nullptr;
}

// An anchor row of search holds a follow button: a tap on the button is the button's (logged out it
// raises the login sheet) and opens nothing, a tap beside it opens the anchor's room.
TEST_F(DiscoveryScreens, ASearchRowsFollowButtonKeepsItsTapFromTheRow) {
    ZVTabBarController *shell = showShell();
    const auto walk = anchorSearchFrom(shell, homeOf(shell));
    SearchViewController *search = walk ? walk->search(QStringLiteral("凌霜")) : nullptr;
    ASSERT_NE(search, nullptr);
    SearchCollectionViewCell *row = AnchorSearch::row(search, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->selBtn()->isVisible());
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("凌霜"));

    walk->tap(row, QPointF(60, row->height() / 2.0));
    EXPECT_EQ(router->rooms.size() + router->pushed.size(), 1) << "the row opens the anchor's room";
    walk->tap(row->selBtn());
    EXPECT_EQ(router->rooms.size() + router->pushed.size(), 1) << "the follow button opened the row";
    EXPECT_NE(walk->shell()->presentedViewController(), nullptr) << "the login sheet";
}

// Search follows a login: the hits a visitor got show every anchor unfollowed; the login that a
// row's follow button asks for brings the hits again as the user's, the anchors the user follows
// followed (they kept the visitor's "+" until the next search), and a logout the visitor's again.
TEST_F(DiscoveryScreens, ASearchFollowsTheLoginARowsFollowButtonAsksFor) {
    ZVTabBarController *shell = showShell();
    const auto walk = anchorSearchFrom(shell, homeOf(shell));
    SearchViewController *search = walk ? walk->search(QStringLiteral("阿")) : nullptr;
    ASSERT_NE(search, nullptr);
    const qsizetype rows = search->viewModel()->hitCount();
    const auto followedRows = [&] {
        QStringList names;
        for (int i = 0; i < rows; ++i)
            if (SearchCollectionViewCell *row = AnchorSearch::row(search, i);
                row && row->selBtn()->isSelected())
                names << row->nameLabel()->text();
        return names;
    };
    EXPECT_EQ(followedRows(), QStringList());
    walk->tap(AnchorSearch::row(search, 0)->selBtn());
    ASSERT_NE(walk->shell()->presentedViewController(), nullptr) << "the login sheet";

    const int asked = server.requestLog().count(QStringLiteral("/search/master"));
    bool loggedIn = false;
    UserViewModel::sharedInstance().loginWithPhone(
        SandboxSessions::kSampleMobile, SandboxSessions::kSamplePassword,
        [&](const std::optional<ZVError> &error) { loggedIn = !error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn; }, 10000));
    const QString userId = UserViewModel::sharedInstance().curUserAll()->user()->id();
    const auto leftLoggedIn = qScopeGuard([] {
        if (UserViewModel::sharedInstance().isLogin())
            UserViewModel::sharedInstance().logout();
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requestLog().count(QStringLiteral("/search/master")) > asked &&
                   !followedRows().isEmpty();
        },
        10000))
        << "the anchors the user follows still show \"+\"";
    QStringList follows;
    const QStringList followedIds = sandboxFollows(server, userId);
    for (qsizetype i = 0; i < rows; ++i) {
        const auto hit = search->viewModel()->hitAt(i);
        if (followedIds.contains(hit->room()->master_id()))
            follows << hit->master()->nick_name();
    }
    EXPECT_EQ(followedRows(), follows);
    EXPECT_EQ(server.requestLog()
                  .entries(QStringLiteral("/search/master"))
                  .last()
                  .params.value("keywords")
                  .toString(),
              QStringLiteral("阿"));
    walk->step(1); // the login sheet has gone
    EXPECT_EQ(walk->shell()->presentedViewController(), nullptr);
    EXPECT_TRUE(zorvtest::saveScreenshot(QStringLiteral("search-anchors-after-login")));

    UserViewModel::sharedInstance().logout();
    EXPECT_TRUE(QTest::qWaitFor([&] { return followedRows().isEmpty(); }, 10000)) << "the visitor's again";
}

TEST_F(DiscoveryScreens, HomeRefreshKeepsSectionsOnFailureShowsTheOverlayWithoutAndHintsOnce) {
    ManualClock clock;
    failNext(QStringLiteral("/api/home"));
    ZVTabBarController *shell = showShell();
    auto *home = homeOf(shell);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay(home->listScreen()) == ZVLoadStatusFail; }, 10000));
    EXPECT_FALSE(ZVHomeViewController::hintShown());
    save(QStringLiteral("home-failed"));

    // A tap on the failed overlay loads again; the first answer with sections schedules the hint.
    QTest::mouseClick(home->listScreen()->statusView(), Qt::LeftButton, {}, QPoint(187, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->viewModel()->items().isEmpty(); }, 10000));
    EXPECT_TRUE(ZVHomeViewController::hintShown());
    ASSERT_TRUE(home->horizontalScrollCell());
    clock.advance(ZVHomeViewController::kHintDelay + 0.1);
    EXPECT_GT(home->horizontalScrollCell()->collectionView()->contentOffset().x(), 0);
    clock.advance(1);

    // A refresh that fails with sections on screen keeps them, stops the header and shows a toast
    // (the cache answers only once it expires, so the reply cache is emptied first).
    ZVResponseCache::sharedCache().removeAllObjects();
    failNext(QStringLiteral("/api/home"));
    const int bars = int(TipManager::bars().size());
    home->listScreen()->header()->beginRefreshing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->listScreen()->header()->isRefreshing(); }, 10000));
    EXPECT_EQ(home->viewModel()->items().size(), 7);
    EXPECT_EQ(overlay(home->listScreen()), ZVLoadStatusSuccess);
    EXPECT_GT(TipManager::bars().size(), bars);
    EXPECT_EQ(DelayedCalls::pendingCount(home), 0); // no second hint
}

TEST_F(DiscoveryScreens, TheLiveTabPagesTheHotListToItsEndAndSwitchesPages) {
    ZVTabBarController *shell = showShell();
    auto *container = rootOf<ZVPageViewController>(shell, 2);
    ASSERT_TRUE(container);
    auto *hot = qobject_cast<ZVHotLivingViewController *>(container->getPageViewControllerAtIndex(0));
    ASSERT_TRUE(hot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hot->viewModel()->rowCount() == 20; }, 10000));
    ZVListScreen *list = hot->listScreen();
    EXPECT_EQ(overlay(list), ZVLoadStatusSuccess);
    EXPECT_FALSE(list->footer()->isHidden());
    EXPECT_EQ(server.requestLog().entries("/api/hotwar").size(), 1);
    save(QStringLiteral("hotlist"));

    // Coming back within five minutes asks for nothing.
    shell->setSelectedIndex(0);
    shell->setSelectedIndex(2);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(server.requestLog().entries("/api/hotwar").size(), 1);

    // The cell widgets stay within the rows in sight.
    EXPECT_LE(hot->collectionView()->cellWidgetCount(), 14);

    while (hot->viewModel()->isHaveMoreData()) {
        const qsizetype before = hot->viewModel()->rowCount();
        hot->loadMoreData();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return hot->viewModel()->rowCount() > before || !hot->viewModel()->isHaveMoreData(); },
            10000));
    }
    EXPECT_EQ(hot->viewModel()->rowCount(), 200);
    EXPECT_EQ(list->footer()->state(), ui::LoadMoreFooter::State::NoMoreData);
    hot->collectionView()->setContentOffset(hot->collectionView()->maximumContentOffset());
    save(QStringLiteral("hotlist-end"));
    hot->collectionViewDidSelectItemAtIndexPath(hot->collectionView(), {0, 199});
    EXPECT_EQ(router->rooms.size(), 1);

    // A tap on the right title shows the second page at once; the strip's underline follows.
    container->pageingNavbar()->tapAt(300);
    EXPECT_EQ(container->currentPage(), 1);
    EXPECT_EQ(container->lastPage(), 0);
    EXPECT_DOUBLE_EQ(container->paggingScrollView()->contentOffset().x(), 375);
    save(QStringLiteral("live-fresh"));
    container->pageingNavbar()->tapAt(300); // the current title again
    EXPECT_EQ(container->lastPage(), 1);
    EXPECT_EQ(container->currentPage(), 1);

    // An empty answer with nothing held: the empty overlay and no footer.
    container->pageingNavbar()->tapAt(10);
    hot->viewModel()->reset();
    hot->refreshViewWith(std::nullopt);
    EXPECT_EQ(overlay(list), ZVLoadStatusEmpty);
    EXPECT_TRUE(list->footer()->isHidden());
    save(QStringLiteral("hotlist-empty"));
}

namespace {

struct HookPage : ui::ViewController, ZVPageViewControllerProtocol {
    HookPage(const QString &title, QStringList *log) : m_log(log) { setTitle(title); }
    void willShowSubController() override { *m_log << title() + ":show"; }
    void willDisapearSubController() override { *m_log << title() + ":hide"; }
    QStringList *m_log;
};

} // namespace

TEST(PagedContainer, HooksFollowSwipesAndTapsAndTheArithmeticGuardsNoWidth) {
    EXPECT_EQ(ZVPageViewController::pageForOffset(187.5, 375), 1); // exactly half a page: the later one
    EXPECT_EQ(ZVPageViewController::pageForOffset(187.4, 375), 0);
    EXPECT_EQ(ZVPageViewController::pageForOffset(100, 0), std::nullopt);
    EXPECT_EQ(ZVPageNavbar::pageForTap(300, 375, 2), 1);
    EXPECT_EQ(ZVPageNavbar::pageForTap(100, 375, 2), 0);
    EXPECT_EQ(ZVPageNavbar::pageForTap(100, 375, 0), std::nullopt);
    EXPECT_EQ(ZVPageNavbar::indicatorX(0, 375, 375), 56);
    EXPECT_EQ(ZVPageNavbar::indicatorX(375, 375, 375), 243);

    QStringList log;
    QList<std::pair<qint64, QString>> changes;
    ZVPageViewController container;
    container.setViewControllers({new HookPage("A", &log), new HookPage(QString(), &log)});
    container.didChangedPageCompleted = [&](qint64 page, const QString &title) {
        changes << std::pair{page, title};
    };
    ui::setFrame(container.view(), QRectF(0, 0, 375, 667));
    container.beginAppearanceTransition(true, false);
    container.endAppearanceTransition();
    EXPECT_EQ(log, QStringList{"A:show"});
    container.pageingNavbar()->reloadData();
    container.pageingNavbar()->reloadData();
    EXPECT_EQ(container.pageingNavbar()->titleLabels().size(), 2); // one label per title, tags 1000 and 1001

    log.clear();
    container.paggingScrollView()->setContentOffset(QPointF(375, 0));
    container.scrollViewDidEndDecelerating(container.paggingScrollView());
    EXPECT_EQ(container.lastPage(), 0);
    EXPECT_EQ(container.currentPage(), 1);
    EXPECT_EQ(log, (QStringList{"A:hide", ":show"}));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), (std::pair<qint64, QString>{1, QString()}));

    log.clear();
    container.pageingNavbar()->tapAt(300); // the current title
    EXPECT_EQ(log, QStringList{":show"});
}
