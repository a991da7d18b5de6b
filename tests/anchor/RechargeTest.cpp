// Recharge: the answer table, the product choice, buying through the stand-in store, and a
// purchase that survives a failed check and a restart.
#include "AnchorFixture.h"
#include "NetworkWait.h"
#include "ToastWait.h"

#include "app/ZVNavigationController.h"
#include "app/session/UserAllItem.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/PaymentQueue.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressOverlay.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxState.h"
#include "tests/sandbox/Fetch.h"
#include "usercentre/RechargeProductItem.h"
#include "usercentre/RechargeTransactionObserver.h"
#include "usercentre/RechargeViewModel.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVRechargeViewController.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using anchortest::AppFixture;
using Outcome = RechargeViewModel::VerifyOutcome;
using zorvtest::toastShown;

// Checks the recharge flow at two levels: the fixed rules first (check answer to outcome, tile
// width, product lookup), then whole purchases against the sandbox server. A sale goes from a
// picked item through /store/products, the confirm dialog and /store/purchase to
// /pay/iap/receiptVerify, and its transaction leaves the queue once the check credits the user.
// The fixture tests share the tabs, the test clock, the signed-in user and the server's request
// log. Transitions therefore need the clock advanced, and network steps need waiting for, before
// anything is asserted.
TEST(RechargeRules, AnswerTableItemWidthAndProductChoice) {
    const struct {
        const char *body;
        const char *me;
        Outcome outcome;
    } answers[] = {
        {R"({"data":{"order":{"status":2,"user":{"id":15,"cash":70}}}})", "15", Outcome::Credited},
        {R"({"data":{"order":{"status":"2","user":{"id":"15"}}}})", "15", Outcome::Credited},
        {R"({"data":{"order":{"status":2,"user":{"id":16}}}})", "15", Outcome::OtherUser},
        {R"({"data":{"order":{"status":2}}})", "15", Outcome::OtherUser},
        {R"({"data":{"order":{"status":2,"user":{"id":15}}}})", "", Outcome::OtherUser},
        {R"({"data":{"order":{"status":1}}})", "15", Outcome::Pending},
        {R"({"data":{"order":{"status":0}}})", "15", Outcome::NotPaid},
        {R"({"data":{}})", "15", Outcome::NotPaid},
        {R"({"error":0})", "15", Outcome::NoData},
    };
    // The status is judged before the user: the rows with status 1 or 0 carry no user and are
    // still Pending or NotPaid. Only status 2 compares ids, where the number 15 and the string
    // "15" both match; a missing user or an empty own id counts as OtherUser. An empty data object
    // means NotPaid, while no data at all means NoData.
    for (const auto &a : answers)
        EXPECT_EQ(RechargeViewModel::classify(QJsonDocument::fromJson(a.body).object(), a.me), a.outcome)
            << a.body;

    // The width is a whole number and not a fixed share of the screen: scaling 93 by 375/320 would
    // give about 109, not 111.
    EXPECT_EQ(ZVRechargeViewController::itemWidthForScreenWidth(320), 93);
    EXPECT_EQ(ZVRechargeViewController::itemWidthForScreenWidth(375), 111);

    const QList<store::Product> two{{"com.zorv.cash.6", "60Zorv牙", "6"},
                                    {"com.zorv.cash.30", "300Zorv牙", "30"}};
    EXPECT_EQ(ZVRechargeViewController::productForIdentifier(two, "com.zorv.cash.6")->price, "6");
    // The identifier must match in full. "com.zorv.cash.6" is a prefix of "com.zorv.cash.68" but
    // does not answer for it, and an empty list finds nothing even for an empty identifier.
    EXPECT_FALSE(ZVRechargeViewController::productForIdentifier(two, "com.zorv.cash.68"));
    EXPECT_FALSE(ZVRechargeViewController::productForIdentifier({}, ""));
}

namespace {

class Recharge : public AppFixture {
protected:
    ui::NavigationController *stack() const {
        // The cast gives null if the selected tab is not a navigation controller, and the callers
        // use the result unchecked.
        return qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    }
    // Pushes without animation, steps the clock and waits for the packages, so the caller can pick
    // an item straight away.
    ZVRechargeViewController *openScreen() {
        auto *screen = new ZVRechargeViewController;
        stack()->pushViewController(screen, false);
        clock.advance(1);
        waitPackages(screen);
        return screen;
    }
    // The screen as a gift panel opens it: from the storyboard, flagged as presented, in its own
    // stack over the root controller.
    ZVRechargeViewController *presentScreen() {
        // Registration comes before the lookup, which finds the screen by its storyboard and name.
        ZVRechargeViewController::registerScreens();
        auto *screen =
            qobject_cast<ZVRechargeViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
                ZVRechargeViewController::kStoryboard, QStringLiteral("ZVRechargeViewController")));
        // The callers assert on this null, so a failed lookup ends the test there instead of
        // crashing below.
        if (!screen)
            return nullptr;
        // The flag is set before the screen is wrapped and presented, so it already holds when the
        // navigation bar is built up around the screen.
        screen->setIsPresentByParentViewController(true);
        tabs->presentViewController(new ZVNavigationController(screen), true);
        clock.advance(1);
        waitPackages(screen);
        return screen;
    }
    // The items are an optional that stays empty until the packages arrive. A timeout is recorded
    // here but does not stop the caller, so a test that dereferences the items should assert on
    // them first.
    void waitPackages(ZVRechargeViewController *screen) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->items().has_value(); }, 10000));
    }
    // Reads the shared user record afresh at each call, so a value saved before a purchase can be
    // compared with a later one.
    qint64 cash() const { return UserViewModel::sharedInstance().curUserAll()->user()->cash(); }
    // The widget a tap at the centre of `target` reaches in the window.
    QWidget *hitAt(QWidget *target) {
        // The centre is mapped to window coordinates because childAt works in those; it gives null
        // where no child widget lies.
        return window.childAt(target->mapTo(&window, target->rect().center()));
    }
    // Answers the store's dialog: button 1 buys, button 0 cancels. The dialog shows up only after
    // the product answer, hence the wait. The assertion leaves this helper alone, so after a
    // timeout the calling test goes on.
    void confirmPurchase(int button = 1) {
        ASSERT_TRUE(QTest::qWaitFor([] { return !ui::AlertBase::visibleAlerts().isEmpty(); }, 10000));
        ui::AlertBase *alert = ui::AlertBase::visibleAlerts().first();
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "购买");
        alert->clickButtonAtIndex(button);
        clock.advance(1);
    }
};

} // namespace

TEST_F(Recharge, BuyingCreditsOnceAndShowsTheNewBalances) {
    auto *screen = openScreen();
    // openScreen only records a timeout, so this stops the test before the next line dereferences
    // an empty optional.
    ASSERT_TRUE(screen->viewModel()->items());
    EXPECT_EQ(screen->viewModel()->items()->size(), 6);

    screen->purchaseBtnClick(); // nothing picked
    EXPECT_TRUE(toastShown("请选择金额！"));
    screen->selectItemAtIndex(1);
    screen->purchaseBtnClick(); // logged out: the login sheet, no store request
    clock.advance(1);
    EXPECT_TRUE(qobject_cast<ZVLoginPanelViewController *>(tabs->presentedViewController()) ||
                qobject_cast<ZVLoginPanelViewController *>(stack()->presentedViewController()));
    EXPECT_EQ(sent("/store/products"), 0);
    tabs->dismissViewControllerAnimated(false);
    clock.advance(1);

    logIn();
    // Read after the login, since the balance to compare with is this user's.
    const qint64 before = cash();
    // The item picked while logged out is still selected, so no second pick is needed after the
    // login.
    screen->purchaseBtnClick();
    // Checked before any waiting: the overlay has to be up as soon as the click returns.
    EXPECT_EQ(ui::ProgressOverlay::on(screen->view())->text(), "数据请求中");
    waitAnswered("/store/products");
    // Index 1 was picked, which is the product asked for here and the one that adds 300 below.
    EXPECT_EQ(server.requestLog().entries("/store/products").first().params.value("ids").toString(),
              "com.zorv.cash.30");
    confirmPurchase();
    waitAnswered("/pay/iap/receiptVerify");
    EXPECT_TRUE(toastShown("支付成功"));
    EXPECT_EQ(cash(), before + 300);
    EXPECT_EQ(screen->headerText(ZVRechargeViewController::kCashTag), QString::number(before + 300));
    // The overlay counts its shows, so zero means that each show during the sale was matched by a
    // hide.
    EXPECT_EQ(ui::ProgressOverlay::on(screen->view())->showCount(), 0);
    // An empty queue shows that the transaction was finished after the credit and will not be
    // handed out again.
    EXPECT_TRUE(store::PaymentQueue::defaultQueue().transactions().isEmpty());
    EXPECT_FALSE(server.requestLog()
                     .entries("/pay/iap/receiptVerify")
                     .first()
                     .params.value("receipt")
                     .toString()
                     .isEmpty());

    // The same receipt again: answered 2, no second credit.
    RechargeViewModel::receiptVerify(store::PaymentQueue::defaultQueue().receiptData(), screen, {});
    // The count is the total for this test: one check from the sale and one from the call above.
    waitAnswered("/pay/iap/receiptVerify", 2);
    const auto again = server.requestLog().entries("/pay/iap/receiptVerify");
    EXPECT_EQ(again.size(), 2);

    // Cancelled in the store's dialog: nothing is checked.
    screen->purchaseBtnClick();
    waitAnswered("/store/products", 2);
    confirmPurchase(0);
    // Replies still under way are handled first; otherwise the counts below could pass merely
    // because a request had not been made yet.
    ASSERT_TRUE(zorvtest::repliesHandled());
    // The one purchase is from the first sale, and the two checks are that sale's and the repeated
    // receipt's. Cancelling adds to neither.
    EXPECT_EQ(sent("/store/purchase"), 1);
    EXPECT_EQ(sent("/pay/iap/receiptVerify"), 2);
    EXPECT_TRUE(store::PaymentQueue::defaultQueue().transactions().isEmpty());
}

// Calls the check directly, without a screen or a queue, so that the receipt bytes can be chosen
// freely.
TEST_F(Recharge, StandInAnswersForgedAndMissingReceiptsWithZero) {
    logIn();
    const struct {
        QByteArray receipt;
        Outcome outcome;
    } cases[] = {
        {{}, Outcome::NotPaid},
        {R"({"transactions":[{"transaction_id":"t1","product_id":"com.zorv.cash.6","purchase_date":"x","pending":"0","signature":"00"}]})",
         Outcome::NotPaid},
        {"not json", Outcome::NotPaid},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Stays empty until a JSON body arrives. An error answer leaves it empty too, so the wait
        // below then fails and names the receipt.
        std::optional<Outcome> got;
        QObject context;
        RechargeViewModel::receiptVerify(c.receipt, &context,
                                         [&](const std::variant<QJsonObject, ZVError> &a) {
                                             // The own id "x" plays no part here, because an order
                                             // that is not paid is decided before the user is
                                             // compared.
                                             if (auto *body = std::get_if<QJsonObject>(&a))
                                                 got = RechargeViewModel::classify(*body, "x");
                                         });
        // The log is not cleared between cases, so the awaited total grows: 1, 2, 3.
        waitAnswered("/pay/iap/receiptVerify", ++n);
        // The home tab loads beside it, so the answer may take a moment longer to be handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000)) << c.receipt.constData();
        EXPECT_EQ(*got, c.outcome) << c.receipt.constData();
    }
}

// Each case runs the purchase in two lives. In the first the check gives no credit and the
// transaction stays in the queue's folder; in the second a new queue and observer pick it up and
// check it again.
TEST_F(Recharge, APurchaseWhoseCheckFailedOrWasPendingIsCreditedAfterARestart) {
    logIn();
    const struct {
        const char *what;
        bool pending; // the store reports the purchase pending: the first check answers 1
        Outcome first;
    } cases[] = {{"check failed", false, Outcome::NoData}, {"pending", true, Outcome::Pending}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because the first case has already added 60 to the same user.
        const qint64 before = cash();
        // The folder outlives both queues, which is what carries the purchase over, and a fresh
        // one for each case keeps the cases apart.
        QTemporaryDir dir;
        {
            // A queue of its own instead of the default one, so that leaving this block can stand
            // for the app ending.
            store::PaymentQueue queue(dir.path());
            queue.setStoreAddress(QUrl(server.baseUrl()));
            // Says yes at once, so no dialog has to be clicked here.
            queue.setConfirmHandler(
                [](const store::Product &, std::function<void(bool)> answer) { answer(true); });
            // The observer exists before the payment is added, and being declared after the queue
            // it is destroyed before it.
            RechargeTransactionObserver observer(queue);
            if (c.pending) {
                SandboxState &state = SandboxState::of(server);
                // The section is read, extended and written back, so its other entries are kept.
                QJsonObject section = state.section(QStringLiteral("store"));
                section.insert(QStringLiteral("next"), QStringLiteral("pending"));
                state.setSection(QStringLiteral("store"), section);
            } else {
                // The 502 brings no usable body, which gives NoData. It may hit only the first
                // check: the one after the restart uses the same path and must succeed.
                SandboxFaults::Fault f;
                f.path = QStringLiteral("/pay/iap/receiptVerify");
                f.kind = SandboxFaults::Kind::Status;
                f.status = 502;
                server.http().faults().add(f);
            }
            // The spy is attached before the payment, so the signal cannot be missed.
            QSignalSpy finished(&observer, &RechargeTransactionObserver::verifyFinished);
            queue.addPayment(store::Payment{QStringLiteral("com.zorv.cash.6")});
            ASSERT_TRUE(finished.wait(10000));
            EXPECT_EQ(finished.first().at(0).value<Outcome>(), c.first);
            ASSERT_EQ(queue.transactions().size(), 1); // kept, not finished
            // The store's side is complete even in the pending case; what is still open is the
            // service's check.
            EXPECT_EQ(queue.transactions().first().transactionState, store::TransactionState::Purchased);
            EXPECT_EQ(cash(), before);
            // The record must be on disk before this queue goes away, or the next one would find
            // an empty folder.
            queue.waitForDiskWrites();
        }
        // The next start: a new queue over the same folder hands the purchase to its observer.
        store::PaymentQueue queue(dir.path());
        queue.setStoreAddress(QUrl(server.baseUrl()));
        // The purchase is loaded by the constructor, before any observer is there.
        ASSERT_EQ(queue.transactions().size(), 1);
        RechargeTransactionObserver observer(queue);
        // Attaching the spy after the observer is early enough, because the check's answer needs
        // the event loop, which first runs in the wait below.
        QSignalSpy finished(&observer, &RechargeTransactionObserver::verifyFinished);
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.first().at(0).value<Outcome>(), Outcome::Credited);
        EXPECT_EQ(cash(), before + 60);
        EXPECT_TRUE(queue.transactions().isEmpty());
    }
}

TEST_F(Recharge, OnlyThePresentedFormHasACloseButton) {
    auto *pushed = openScreen();
    EXPECT_FALSE(pushed->navigationItem()->rightBarButtonItem());
    auto *presented = presentScreen();
    ASSERT_TRUE(presented);
    ASSERT_TRUE(presented->navigationItem()->rightBarButtonItem());
    // The bar belongs to the navigation controller the screen was wrapped in. The screen is the
    // first in that stack, so there is nothing to go back to and the back button stays hidden.
    ui::Button *close = presented->navigationController()->navigationBar()->rightButton();
    ASSERT_TRUE(close->isVisible());
    EXPECT_FALSE(presented->navigationController()->navigationBar()->backButton()->isVisible());
    EXPECT_EQ(presented->viewModel()->items()->size(), 6);
}

TEST_F(Recharge, PresentedFormClosesOnceAndACheckRunningThenStillCredits) {
    logIn();
    int dismissals = 0;
    bool stillPresentedWhenTold = false;
    QObject watcher;
    // Closing the recharge screen is expected to post the login panel's notification. The watcher
    // is declared after the two locals the handler writes to, so it is destroyed before them.
    NotificationCenter::defaultCenter().addObserver(
        &watcher, ZVLoginPanelViewController::kDidDismissNotification, [&](const Notification &) {
            ++dismissals;
            // Records whether something was still presented at the moment of the call, which a
            // check after the test's own steps could not tell.
            stillPresentedWhenTold = tabs->presentedViewController();
        });
    // Closing deletes the screen, and this pointer then turns null where a plain one would dangle.
    QPointer<ZVRechargeViewController> screen = presentScreen();
    ASSERT_TRUE(screen);
    ui::NavigationController *nav = screen->navigationController();
    ui::Button *close = nav->navigationBar()->rightButton();

    // The check answers late; the user closes the screen while it runs, tapping twice.
    SandboxFaults::Fault slow;
    slow.path = QStringLiteral("/pay/iap/receiptVerify");
    slow.kind = SandboxFaults::Kind::Delay;
    // Leaves 1.5 seconds in which the screen can be closed while the check is still unanswered.
    slow.delay_ms = 1500;
    server.http().faults().add(slow);
    const qint64 before = cash();
    screen->selectItemAtIndex(0);
    screen->purchaseBtnClick();
    waitAnswered("/store/products");
    confirmPurchase();
    // Waits for the request to be sent, not answered, since the answer is the part held back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent("/pay/iap/receiptVerify") == 1; }, 10000));
    EXPECT_EQ(ui::ProgressOverlay::on(screen->view())->text(), "数据校验中");
    // The overlay's mask covers the screen's own view, not the bar's close button.
    QWidget *hit = hitAt(close);
    EXPECT_TRUE(hit && hit != screen->view() && !screen->view()->isAncestorOf(hit));
    QTest::mouseClick(close, Qt::LeftButton);
    // The second tap comes before the clock moves on, so it lands while the first dismissal is
    // still under way and must not count again.
    QTest::mouseClick(close, Qt::LeftButton);
    clock.advance(1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(stillPresentedWhenTold) << "told after the dismissal, not before";
    EXPECT_FALSE(tabs->presentedViewController());
    // The deletion may need a few turns of the event loop, so it is waited for. From here on the
    // credit cannot depend on the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 2000));

    waitAnswered("/pay/iap/receiptVerify");
    // Index 0 is the 60 package; the balance may change shortly after the answer is logged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cash() == before + 60; }, 5000));
    EXPECT_TRUE(store::PaymentQueue::defaultQueue().transactions().isEmpty());
    // Counted again, so that the late answer is shown not to trigger another dismissal.
    EXPECT_EQ(dismissals, 1);
}

TEST_F(Recharge, PresentedFormRaisesTheLoginSheetOverItselfForALoggedOutBuyer) {
    QPointer<ZVRechargeViewController> screen = presentScreen();
    ASSERT_TRUE(screen);
    ui::NavigationController *nav = screen->navigationController();
    screen->selectItemAtIndex(2);
    screen->purchaseBtnClick();
    clock.advance(1);
    // The sheet is looked for on the screen's own stack, because the tabs are already presenting
    // that stack.
    auto *sheet = qobject_cast<ZVLoginPanelViewController *>(nav->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sent("/store/products"), 0);

    // Logging in closes the sheet; the recharge screen stays, shows the user's balances and buys
    // for the user.
    logIn();
    clock.advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    ASSERT_EQ(tabs->presentedViewController(), nav);
    // With a balance above zero, the label check below cannot pass on a header that still shows 0.
    ASSERT_GT(cash(), 0);
    // The header label is found by its object name, which is the tag number written as text.
    const auto *header =
        screen->collectionView()->findChild<ui::Label *>(QString::number(ZVRechargeViewController::kCashTag));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), QString::number(cash()));
    // The item picked before the login is still selected, so the purchase goes on without a new
    // pick.
    screen->purchaseBtnClick();
    waitAnswered("/store/products");
    confirmPurchase();
    waitAnswered("/pay/iap/receiptVerify");
    EXPECT_TRUE(toastShown("支付成功"));
}
