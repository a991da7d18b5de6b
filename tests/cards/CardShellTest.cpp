// The card screens where the app's own window and tabs reach them: the live tab's fresh page plays
// its top card and every way of leaving the page closes it, the home screen's search button opens
// search, and a tap on a columns header's "more" opens the whole list.
#include "tests/cards/RecordingPresenter.h"
#include "tests/net/NetTestSupport.h"
#include "tests/shell/ShellFixture.h"

#include "app/AppResources.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVResponseCache.h"
#include "discovery/FreshLivingCardView.h"
#include "discovery/HomeHotSectionHeadView.h"
#include "discovery/HotLivingViewModel.h"
#include "discovery/SearchViewController.h"
#include "discovery/ZVFreshLivingViewController.h"
#include "discovery/ZVHomeViewController.h"
#include "discovery/ZVHotActViewController.h"
#include "discovery/ZVPageNavbar.h"
#include "discovery/ZVPageViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "sandbox/SandboxRequestLog.h"

using namespace nettest;

namespace {

// Runs the card screens inside the app's own window and tab bar, moving about by selecting tabs,
// tapping the page bar and pressing buttons. A recording presenter takes the place of the player
// behind the top card and keeps its calls as text, which tests take out in batches to see what one
// step caused. The response cache, the request throttle, the home hint and the presenter are
// shared by the process, so they are set up before the shell opens and can start loading.
class CardShell : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ZVResponseCache::reopenForTesting();
        // A reply cached by an earlier test could otherwise fill a page without a request, and the
        // request counts would be off.
        ZVResponseCache::sharedCache().removeAllObjects();
        HotLivingViewModel::resetThrottleForTesting();
        ZVHomeViewController::resetHintForTesting();
        // Has to be in place before the shell exists, so that no card can reach the real player.
        FreshLivingCardView::setPresenterForTesting(&presenter);
        shell = openShell(window);
    }
    void TearDown() override {
        // The window goes while the presenter is still set, since cards that close with it may
        // call the presenter one last time.
        delete window;
        // The card class holds a plain pointer to a member of this fixture, which would dangle
        // once the fixture is destroyed.
        FreshLivingCardView::setPresenterForTesting(nullptr);
        HotLivingViewModel::resetThrottleForTesting();
    }
    // Not a mere lookup: it switches the app to that tab, and tests use it for that effect too.
    // Gives null if the tab does not hold a navigation controller.
    ui::NavigationController *tab(int index) {
        shell->setSelectedIndex(index);
        return qobject_cast<ui::NavigationController *>(shell->selectedViewController());
    }
    // The calls the presenter got since the last look.
    QStringList takeCalls() { return std::exchange(presenter.calls, {}); }

    RecordingPresenter presenter;
    ui::Window *window = nullptr;
    ZVTabBarController *shell = nullptr;
};

} // namespace

TEST_F(CardShell, TheFreshPagePlaysItsTopCardAndEveryWayOfLeavingClosesIt) {
    auto *container = qobject_cast<ZVPageViewController *>(tab(2)->viewControllers().front());
    ASSERT_TRUE(container);
    auto *fresh = qobject_cast<ZVFreshLivingViewController *>(container->getPageViewControllerAtIndex(1));
    ASSERT_TRUE(fresh) << "the live tab's second page is the fresh deck";
    EXPECT_EQ(fresh->title(), "新鲜");
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 0) << "nothing is asked before the page shows";

    // The page bar is tapped by horizontal position: 300 falls on the fresh page and 10, used
    // further down, on the hot page.
    container->pageingNavbar()->tapAt(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->topCard() != nullptr; }, 10000));
    // The whole list is compared, so one show and nothing else is allowed here. Taking the calls
    // also empties the record for the steps below.
    EXPECT_EQ(takeCalls(), QStringList{"show 10001 335x188"});

    struct Step {
        const char *what;
        std::function<void()> leave, comeBack;
    };
    // Each `comeBack` must undo its `leave` completely, because the next step starts from the
    // fresh page being in front.
    const Step steps[] = {
        {"another tab", [&] { tab(0); }, [&] { tab(2); }},
        {"the hot page", [&] { container->pageingNavbar()->tapAt(10); },
         [&] { container->pageingNavbar()->tapAt(300); }},
        {"a screen pushed over the tab", [&] { tab(2)->pushViewController(new ui::ViewController, false); },
         [&] { tab(2)->popViewControllerAnimated(false); }},
    };
    for (const Step &s : steps) {
        s.leave();
        QTest::qWait(20);
        // Looks for the call anywhere in the batch, as leaving may cause others besides it. Taking
        // the batch means that the one read after coming back holds the calls of the return alone.
        EXPECT_TRUE(takeCalls().contains("destroy")) << s.what;
        s.comeBack();
        QTest::qWait(20);
        const QStringList calls = takeCalls();
        EXPECT_TRUE(calls.contains("show 10001 335x188")) << s.what << ": " << calls.join(", ").toStdString();
        // A destroy arriving on the return would close the card that has just started to play
        // again.
        EXPECT_FALSE(calls.contains("destroy")) << s.what << ": " << calls.join(", ").toStdString();
    }
    // The page was shown four times in all, once at first and once after each step, on a single
    // request.
    EXPECT_EQ(server.requestLog().count("/api/fresh"), 1) << "the list is kept";
}

TEST_F(CardShell, TheHomeSearchButtonOpensSearch) {
    ui::NavigationController *nav = tab(0);
    auto *home = qobject_cast<ZVHomeViewController *>(nav->viewControllers().front());
    ASSERT_TRUE(home);
    const auto button = home->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(button && button->action);
    // Runs the bar button's action directly; the assertion above makes sure that there is one to
    // run.
    button->action();
    auto *search = qobject_cast<SearchViewController *>(nav->topViewController());
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->bkHintImageView()->isHidden()) << "search opens on its hint";
}

TEST_F(CardShell, ATapOnAColumnsHeadersMoreOpensTheWholeList) {
    ui::NavigationController *nav = tab(1);
    auto *columns = qobject_cast<ZVHotActViewController *>(nav->viewControllers().front());
    ASSERT_TRUE(columns);
    // Finds a header by what it shows, not by its position. Hidden ones are skipped, since a
    // header can stay among the children without being on screen. Null until the columns have
    // loaded.
    auto headerTitled = [&](const QString &title) -> HomeHotSectionHeadView * {
        for (auto *header : columns->collectionView()->findChildren<HomeHotSectionHeadView *>())
            if (header->isVisible() && header->titleLabel()->text() == title)
                return header;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return headerTitled(QStringLiteral("热门游戏")) != nullptr; }, 10000));
    for (const QString &title : {QStringLiteral("热门赛事"), QStringLiteral("热门游戏")}) {
        // Looked up anew in each round: a list was opened over the columns and closed again in
        // between, so an older pointer may no longer show this title.
        HomeHotSectionHeadView *header = headerTitled(title);
        ASSERT_TRUE(header) << title.toStdString();
        ASSERT_FALSE(header->moreBtn()->isHidden());
        // A real click on the button, so the path from the button to the screen is tested as well,
        // not just the handler.
        QTest::mouseClick(header->moreBtn(), Qt::LeftButton);
        QTest::qWait(20);
        // The columns and one list make two; a click handled twice would make three.
        EXPECT_EQ(nav->viewControllers().size(), 2) << title.toStdString();
        EXPECT_EQ(nav->topViewController()->title().toStdString(), title.toStdString());
        nav->popViewControllerAnimated(false);
    }
}
