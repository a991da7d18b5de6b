// Pictures of the anchor page, the recharge screen and the share sheet for people to look at
// (scripts/screenshots writes them when ZORV_SCREENSHOT_DIR is set; without it they are taken and dropped).
#include "AnchorFixture.h"
#include "PictureCache.h"
#include "Screenshot.h"

#include "app/ZVNavigationController.h"
#include "app/session/AnchorItem.h"
#include "platform/share/ShareService.h"
#include "platform/share/SocialStandIn.h"
#include "platform/store/PaymentQueue.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/ProgressOverlay.h"
#include "usercentre/AnchorTableHeadView.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVRechargeViewController.h"
#include "usercentre/ZVShareModel.h"
#include "usercentre/ZVSocalView.h"

using anchortest::AppFixture;

namespace {

class AnchorScreens : public AppFixture {
protected:
    void save(const QString &name) {
        clock.advance(1);
        EXPECT_TRUE(zorvtest::picturesArrived());
        EXPECT_TRUE(zorvtest::saveScreenshot(name)) << name.toStdString(); // with its alerts and sheets
    }
    ui::NavigationController *stack() const {
        return qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    }
    ZVAnchorViewController *open(const QString &id, int answers) {
        auto item = std::make_shared<AnchorItem>();
        item->setId(id);
        auto *page = ZVAnchorViewController::showAnchor(item, stack(), false);
        clock.advance(1);
        // Pages of earlier tests may still ask the service, so wait for this page's own answer.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page->viewModel()->item() && page->viewModel()->item()->id() == id; }, 10000));
        QTest::qWait(20);
        clock.advance(0.5);
        Q_UNUSED(answers);
        // The avatar and its blur arrive off the main thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->anchorHeaderView()->backdrop().isNull(); }, 5000));
        EXPECT_TRUE(zorvtest::picturesArrived());
        return page;
    }
};

} // namespace

TEST_F(AnchorScreens, Screenshots) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    logIn(SandboxSessions::kSampleAnchorMobile);
    auto *page = open("20001", 1);
    save(QStringLiteral("anchor-page-top"));
    page->tableView()->setContentOffset(QPointF(0, 180));
    save(QStringLiteral("anchor-page-scrolled"));
    page->tableView()->setContentOffset(QPointF(0, 0));
    page->anchorHeaderView()->followBtnClick();
    waitAnswered("/member/friends/follow");
    page->anchorHeaderView()->followBtnClick();
    save(QStringLiteral("anchor-unfollow-alert"));
    for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
        alert->clickButtonAtIndex(0);
    stack()->popViewControllerAnimated(false);
    clock.advance(1);
    open(UserViewModel::sharedInstance().curUserAll()->user()->id(), 2);
    save(QStringLiteral("anchor-own-page"));
    stack()->popViewControllerAnimated(false);
    clock.advance(1);

    auto *recharge = new ZVRechargeViewController;
    stack()->pushViewController(recharge, false);
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recharge->viewModel()->items().has_value(); }, 10000));
    recharge->selectItemAtIndex(2);
    save(QStringLiteral("recharge-selected"));
    ui::ProgressOverlay *overlay = ui::ProgressOverlay::on(recharge->view());
    overlay->setText(QStringLiteral("数据请求中"));
    overlay->showProgress();
    save(QStringLiteral("recharge-overlay"));
    overlay->hideProgress();
    recharge->purchaseBtnClick();
    waitAnswered("/store/products");
    save(QStringLiteral("recharge-store-dialog"));
    for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
        alert->clickButtonAtIndex(0);
    clock.advance(1);
    // Presented, as from a gift panel: in its own stack, with the close button.
    auto *presented = new ZVRechargeViewController;
    presented->setIsPresentByParentViewController(true);
    tabs->presentViewController(new ZVNavigationController(presented), false);
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presented->viewModel()->items().has_value(); }, 10000));
    save(QStringLiteral("recharge-presented"));
    presented->closeClick();
    clock.advance(1);

    // The share sheet without the outside apps (two tiles), with them (six), and in landscape.
    auto share = std::make_shared<ZVShareModel>();
    share->setUrl(QStringLiteral("http://127.0.0.1/share/room/10001"));
    share->setSubtitle(QStringLiteral("凌霜正在直播"));
    ZVSocalView &sheet = ZVSocalView::manager();
    sheet.resetForTesting();
    ShareService::shared().setSocialBackend(nullptr);
    sheet.showPortraitWithModel(share, {});
    save(QStringLiteral("share-sheet-portrait-2"));
    sheet.dismiss();
    sheet.resetForTesting();
    ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(server.baseUrl())));
    sheet.showPortraitWithModel(share, {});
    save(QStringLiteral("share-sheet-portrait-6"));
    sheet.dismiss();
    ui::Screen::mainScreen().layoutForOrientation(ui::InterfaceOrientation::LandscapeLeft);
    sheet.showLandscapeWithModel(share, {});
    save(QStringLiteral("share-sheet-landscape"));
    sheet.dismiss();
    ui::Screen::mainScreen().layoutForOrientation(ui::InterfaceOrientation::Portrait);
    ShareService::shared().setSocialBackend(nullptr);
}
