// The me tab's 关注/历史 bar: at rest nothing of the following list's refresh header shows through
// it, and rows scrolled under it are seen only as the extra-light blur, never as legible lines.
#include "../usercentre/StandInFixture.h"

#include "app/ZVTabBarController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/RefreshHeader.h"
#include "usercentre/FollowingViewModel.h"
#include "usercentre/ZVFollowingViewController.h"
#include "usercentre/ZVProfileViewController.h"

namespace {

class MeTabBar : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        logInWithPhone();
        tabs = new ZVTabBarController;
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        tabs->setSelectedIndex(3);
        clock.advance(1);
        auto *nav = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
        me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
        ASSERT_NE(me, nullptr);
        following = qobject_cast<ZVFollowingViewController *>(me->followingPage());
        ASSERT_NE(following, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return following->viewModel()->count() > 10; }, 10000));
        settle();
    }
    void TearDown() override {
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        StandInFixture::TearDown();
    }
    void settle() {
        for (int i = 0; i < 30; ++i)
            clock.advance(0.05);
    }
    // The bar as people see it, from the phone's screen.
    QImage bar() const {
        ui::View *panel = me->tabBarPanel();
        const QPoint at = panel->mapTo(&ui::Screen::mainScreen(), QPoint(0, 0));
        return ui::Screen::mainScreen()
            .grab(QRect(at, panel->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The list moves by `dy` and back to rest or where asked, as a drag would leave it.
    void scrollListTo(qreal y) {
        following->tableView()->setContentOffset(QPointF(0, y));
        settle();
    }
    // The largest step between neighbouring pixels: text leaves steep ones, a blur only gentle ones.
    static int sharpestEdge(const QImage &a, const QImage &b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 1; x < a.width(); ++x) {
                const int stepA = qGray(a.pixel(x, y)) - qGray(a.pixel(x - 1, y));
                const int stepB = qGray(b.pixel(x, y)) - qGray(b.pixel(x - 1, y));
                most = std::max(most, std::abs(stepA - stepB));
            }
        return most;
    }

    ZVTabBarController *tabs = nullptr;
    ZVProfileViewController *me = nullptr;
    ZVFollowingViewController *following = nullptr;
};

TEST_F(MeTabBar, AtRestNothingOfTheRefreshHeaderShows) {
    ui::RefreshHeader *header = ui::refreshHeader(following->tableView());
    ASSERT_NE(header, nullptr);
    const qreal rest = following->tableView()->contentOffset().y();
    const QImage withHeader = bar();
    // The same bar with a header that says something else in large letters: not one pixel differs.
    header->setTitle(QStringLiteral("■■■■■■■■■■■■■■■■"), ui::RefreshHeader::State::Idle);
    scrollListTo(rest - 1);
    scrollListTo(rest);
    EXPECT_EQ(bar(), withHeader);

    // Pulled, it comes out from under the bar.
    scrollListTo(rest - 40);
    EXPECT_FALSE(header->visibleRegion().isEmpty());
    scrollListTo(rest);
}

TEST_F(MeTabBar, RowsUnderTheBarAreOnlyABlur) {
    const qreal rest = following->tableView()->contentOffset().y();
    const QImage empty = bar();
    scrollListTo(rest + 150);
    const QImage rows = bar();
    EXPECT_NE(rows, empty) << "the bar blurs what lies under it";
    EXPECT_LT(sharpestEdge(rows, empty), 12) << "no row's text reads through";
    scrollListTo(rest);
}

} // namespace
