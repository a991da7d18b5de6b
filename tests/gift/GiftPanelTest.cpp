#include "GiftFixture.h"
#include "NetworkWait.h"

#include "tests/ui/Finger.h"

#include "interaction/gift/GiftPortraitCell.h"
#include "interaction/gift/ZVLandGiftView.h"
#include "interaction/gift/ZVPortraitGiftView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/PageControl.h"
#include "player/QVPlayerView.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVRechargeViewController.h"

using namespace gifttest;

namespace {

std::shared_ptr<GiftModel> gift(qint64 price, const QString &type) {
    auto g = std::make_shared<GiftModel>();
    g->setGiftID(1);
    g->setPrice(price);
    g->setPrice_type(type);
    return g;
}

} // namespace

TEST(GiftPanelPagesTest, PagesOfEight) {
    struct Row {
        int gifts;
        QList<int> pages;
    } rows[] = {{0, {}}, {1, {1}}, {8, {8}}, {9, {8, 1}}, {16, {8, 8}}, {17, {8, 8, 1}}};
    for (const Row &row : rows) {
        ZVGiftDataManager::Gifts list;
        for (int i = 0; i < row.gifts; ++i)
            list << gift(i, "coin");
        QList<int> sizes;
        for (const auto &page : ZVPortraitGiftView::pagesOf(list))
            sizes << int(page.size());
        EXPECT_EQ(sizes, row.pages) << row.gifts;
    }
    EXPECT_EQ(ZVPortraitGiftView::pageIndex(0, 375), 0);
    EXPECT_EQ(ZVPortraitGiftView::pageIndex(375, 375), 1);
    EXPECT_EQ(ZVPortraitGiftView::pageIndex(560, 375), 1);
    EXPECT_EQ(ZVPortraitGiftView::pageIndex(750, 0), 0);
}

// The panels on a key window of their own, against the stand-in's room.
class GiftPanelFixture : public GiftFixture {
protected:
    void SetUp() override {
        GiftFixture::SetUp();
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Alerts live in a window of their own: none may be left, shown or closing, for the next
        // test.
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        clock->advance(1);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window;
        GiftFixture::TearDown();
    }

    template <typename Panel> QPointer<Panel> open() {
        auto *panel = new Panel;
        panel->showWithModel(&model());
        clock->advance(ZVGiftPanelView::kAnimationSeconds);
        QCoreApplication::processEvents();
        return panel;
    }
    // The shown cell of a gift in the portrait panel, found by name.
    static GiftPortraitCell *cellNamed(QWidget *panel, const QString &name) {
        for (auto *cell : panel->findChildren<GiftPortraitCell *>())
            if (cell->isVisible() && cell->giftModel() && cell->giftModel()->name() == name &&
                panel->rect().contains(cell->mapTo(panel, cell->rect().center())))
                return cell;
        return nullptr;
    }
    void tapCell(GiftPortraitCell *cell) {
        Finger finger(window, clock.get());
        finger.tap(cell->mapTo(window, cell->rect().center()));
    }
    // A finger swipe across the sheet, left (to the next page) or right; the grid comes to rest.
    void swipe(qreal dx) {
        Finger(window, clock.get()).drag(QPointF(dx < 0 ? 300 : 75, 520), QPointF(dx, 0), 10);
        for (int i = 0; i < 20; ++i) {
            clock->advance(0.1);
            QCoreApplication::processEvents();
        }
    }
    static QStringList markedGifts() {
        QStringList names;
        for (const auto &g : model().giftDataManager().giftList())
            if (g->didSelected())
                names << g->name();
        return names;
    }
    template <typename Panel> bool gone(const QPointer<Panel> &panel) {
        return QTest::qWaitFor([&] { return panel.isNull(); }, 2000);
    }

    ui::Window *window = nullptr;
};

// Choosing over pages, the footer, sending with its local debit, and a reopening that starts
// with nothing chosen.
TEST_F(GiftPanelFixture, PortraitPanelChoosesAndSends) {
    const QString me = enterRoomWithGifts("10002", 9);
    ASSERT_FALSE(me.isEmpty());
    QPointer<ZVPortraitGiftView> panel = open<ZVPortraitGiftView>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(ui::frame(panel->containerView()), QRectF(0, 667 - 235, 375, 235));
    EXPECT_EQ(panel->dataSource().size(), 2);
    EXPECT_FALSE(panel->pageControl()->isHidden());
    EXPECT_EQ(panel->footerView()->zorvHairLabel()->text(), "Zorv毛 1200");
    EXPECT_EQ(panel->footerView()->zorvToothLabel()->text(), "Zorv牙 30");
    EXPECT_EQ(panel->footerView()->zorvToothLabel()->colouredPart(), " 30");

    GiftPortraitCell *first = cellNamed(panel, "荧光棒");
    GiftPortraitCell *second = cellNamed(panel, "小心心");
    ASSERT_TRUE(first && second);
    tapCell(first);
    tapCell(cellNamed(panel, "小心心"));
    EXPECT_EQ(markedGifts(), QStringList{"小心心"});
    EXPECT_TRUE(panel->footerView()->sendGiftBtn()->isSelected());
    // The mark survives paging to the second page and back; the dots follow.
    swipe(-250);
    EXPECT_EQ(panel->collectionView()->contentOffset(), QPointF(375, 0));
    EXPECT_EQ(panel->pageControl()->currentPage(), 1);
    swipe(250);
    EXPECT_EQ(panel->pageControl()->currentPage(), 0);
    GiftPortraitCell *shown = cellNamed(panel, "小心心");
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->cellBackImageView()->isHidden());

    // A click in the sheet's empty part keeps it; sending debits at once and closes.
    Finger(window, clock.get()).tap(QPointF(300, 667 - 235 + 190 + 5));
    ASSERT_TRUE(panel);
    panel->footerView()->sendGiftBtn()->click();
    panel->footerView()->sendGiftBtn()->click(); // a double click sends once
    EXPECT_EQ(currentUser()->coin(), 1195);
    EXPECT_TRUE(gone(panel));
    ASSERT_TRUE(service.server.requestLog().waitFor("/pay/payment/sendGift"));
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(service.server.requestLog().count("/pay/payment/sendGift"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedUser(me)->coin == 1195; }, 5000));

    QPointer<ZVPortraitGiftView> again = open<ZVPortraitGiftView>();
    EXPECT_TRUE(markedGifts().isEmpty());
    EXPECT_FALSE(again->footerView()->sendGiftBtn()->isSelected());
    again->footerView()->sendGiftBtn()->click();
    EXPECT_EQ(toastCount("请选中礼物"), 1);
    ASSERT_TRUE(again);
    // A click above the sheet closes it after the slide.
    Finger(window, clock.get()).tap(QPointF(100, 100));
    ASSERT_TRUE(again);
    clock->advance(ZVGiftPanelView::kAnimationSeconds);
    EXPECT_TRUE(gone(again));
}

// What each short or refused send does to the panel.
TEST_F(GiftPanelFixture, ShortBalancesAndForbiddenGifts) {
    ASSERT_FALSE(enterRoomWithGifts("10003", 16).isEmpty());
    currentUser()->setCoin(10);
    currentUser()->setCash(5);
    struct Row {
        const char *gift;
        QString toast; // "" none
        bool alert;
        bool stays;
    } rows[] = {
        {"鲜花", "Zorv毛不够用", false, false}, // 50 coin
        {"飞机", "", true, true},               // 10 cash
        {"神秘礼物", "", false, true},          // an unknown type
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.gift);
        QPointer<ZVPortraitGiftView> panel = open<ZVPortraitGiftView>();
        GiftPortraitCell *cell = cellNamed(panel, row.gift);
        if (!cell) {
            swipe(-250);
            cell = cellNamed(panel, row.gift);
        }
        ASSERT_TRUE(cell);
        tapCell(cell);
        EXPECT_EQ(markedGifts(), QStringList{row.gift});
        const int toasts = row.toast.isEmpty() ? 0 : toastCount(row.toast);
        panel->footerView()->sendGiftBtn()->click();
        if (!row.toast.isEmpty()) {
            EXPECT_EQ(toastCount(row.toast), toasts + 1);
        }
        EXPECT_EQ(ui::AlertBase::visibleAlerts().size(), row.alert ? 1 : 0);
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts()) {
            EXPECT_EQ(alert->title(), ZVGiftPanelView::kRechargeAlertTitle);
            alert->clickButtonAtIndex(0);
        }
        if (row.stays) {
            EXPECT_TRUE(panel);
            panel->dismiss();
        }
        EXPECT_TRUE(gone(panel));
    }
    EXPECT_EQ(service.server.requestLog().count("/pay/payment/sendGift"), 0);

    // The live ended more than 20 s ago: refused after the balance passed.
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    player->showError(ZVError{QString(), QVPlayerView::kLivingEndErrorCode, {}});
    clock->advance(21);
    QPointer<ZVPortraitGiftView> panel = open<ZVPortraitGiftView>();
    tapCell(cellNamed(panel, "荧光棒"));
    panel->footerView()->sendGiftBtn()->click();
    EXPECT_EQ(toastCount("现在不能再送礼物了"), 1);
    EXPECT_TRUE(panel);
    panel->dismiss();
    player->setState(0);
}

// Recharging from the landscape panel: the panel is gone before the player's block runs; without
// a block the request only dismisses.
TEST_F(GiftPanelFixture, LandscapeRechargeDismissesFirst) {
    ASSERT_FALSE(enterRoomWithGifts("10002", 9).isEmpty());
    currentUser()->setCash(0);
    for (bool withBlock : {true, false}) {
        QPointer<ZVLandGiftView> panel = open<ZVLandGiftView>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(ui::frame(panel->containerView()).height(), 144);
        EXPECT_EQ(panel->dataSource().size(), 9);
        QStringList order;
        if (withBlock)
            panel->showPortraitThenRechargeBlock = [&order, panel] {
                order << (panel && panel->isVisible() ? "block while shown" : "block after dismissal");
            };
        GiftPortraitCell *cash = cellNamed(panel, "金话筒");
        ASSERT_TRUE(cash);
        tapCell(cash);
        panel->footerView()->sendGiftBtn()->click();
        ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
        EXPECT_TRUE(panel);
        ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(1);
        EXPECT_EQ(order, withBlock ? QStringList{"block after dismissal"} : QStringList{});
        EXPECT_TRUE(gone(panel));
    }
}

// A send whose reply comes after the panel has gone still shows its error, and the debit comes
// back.
TEST_F(GiftPanelFixture, ReplyAfterThePanelsEnd) {
    ASSERT_FALSE(enterRoomWithGifts("10001", 8).isEmpty());
    control("/sandbox/fault", QJsonObject{{"path", "/pay/payment/sendGift"},
                                          {"kind", "envelope"},
                                          {"code", 130009},
                                          {"message", "服务繁忙"}});
    QPointer<ZVPortraitGiftView> panel = open<ZVPortraitGiftView>();
    tapCell(cellNamed(panel, "鲜花"));
    panel->footerView()->sendGiftBtn()->click();
    EXPECT_EQ(currentUser()->coin(), 1150);
    EXPECT_TRUE(gone(panel));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toastCount("服务繁忙") == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return currentUser()->coin() == 1200; }, 5000));
}

// A panel that opens in a room whose list is not there asks for it and shows it.
TEST_F(GiftPanelFixture, PanelAsksForAMissingList) {
    ASSERT_FALSE(enterRoomWithGifts("10001", 8).isEmpty());
    model().giftDataManager().setGiftList({});
    QPointer<ZVPortraitGiftView> panel = open<ZVPortraitGiftView>();
    EXPECT_TRUE(panel->dataSource().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->dataSource().size() == 1; }, 5000));
    panel->dismiss();
}

// Recharging from the portrait panel: the panel goes, the recharge screen covers everything in
// its presented form, and its close button closes it and says so, as the login sheet does.
TEST_F(GiftPanelFixture, PortraitRechargePresentsAClosableScreen) {
    ASSERT_FALSE(enterRoomWithGifts("10001", 8).isEmpty());
    auto *root = new ui::ViewController;
    root->setParent(window);
    window->setRootViewController(root);
    int closed = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    ZVLoginPanelViewController::kDidDismissNotification,
                                                    [&](const Notification &) { ++closed; });
    QPointer<ZVPortraitGiftView> panel = open<ZVPortraitGiftView>();
    panel->footerView()->rechargeBtn()->click();
    EXPECT_TRUE(gone(panel));
    ui::ViewController *shown = root->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
    auto *navigation = qobject_cast<ui::NavigationController *>(shown);
    ASSERT_TRUE(navigation);
    auto *recharge = qobject_cast<ZVRechargeViewController *>(navigation->topViewController());
    ASSERT_TRUE(recharge);
    EXPECT_TRUE(recharge->isPresentByParentViewController());
    EXPECT_EQ(recharge->title(), "充值");
    ASSERT_TRUE(recharge->navigationItem()->rightBarButtonItem());
    recharge->navigationItem()->rightBarButtonItem()->action();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock->advance(0.1);
            return closed == 1;
        },
        3000));
    EXPECT_FALSE(root->presentedViewController());
    // Closed, the screen goes with its navigation in the next turn, before the window it was shown
    // in: its product list may still be on the way.
    QPointer<ZVRechargeViewController> closedScreen(recharge);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedScreen.isNull(); }, 3000));
}
