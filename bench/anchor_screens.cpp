// The anchor page, the share sheet, the follow announcement and a purchase, timed in process
// against the stand-in service on loopback:
//   - tap to the first painted frame of the anchor page with the record it was given;
//   - one scroll frame of the page (stretch, bar fade with the cached backdrop, title swap, repaint);
//   - the header's blur (750 x 580 px, radius 100) on its worker, beside today's helper on the
//     calling thread, alternated;
//   - tap to the share sheet's first frame, and one frame of its slide;
//   - one follow announcement reaching 200 follow buttons of the same anchor;
//   - a purchase from the store's answer to the credited balance (the dialog answered at once).
// A small program rather than Google Benchmark, for medians and p95 of alternated runs. A case
// with a failed run (a page without its record, a blur without a picture, a button the
// announcement missed, a purchase never credited) prints FAIL and the exit status is non-zero.
//   bench_anchor_screens [RUNS]      (default 20)
#include "bench/BenchApp.h"
#include "bench/BenchSupport.h"

#include "app/ZVTabBarController.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/AnchorItem.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIImage+Util.h"
#include "platform/foundation/ManualClock.h"
#include "platform/store/PaymentQueue.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/BlurCache.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/AnchorTableHeadView.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/RechargeTransactionObserver.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVFollowButton.h"
#include "usercentre/ZVShareModel.h"
#include "usercentre/ZVSocalView.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

using bench::Stats;

bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

void paint() {
    ui::Screen::mainScreen().repaint();
}

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 20);
    bench::uptime();

    SandboxServer server;
    if (!bench::startSandbox(server))
        return 1;
    UserViewModel::sharedInstance().setCurUserAll(nullptr);
    bool loggedIn = false;
    UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                   SandboxSessions::kSamplePassword,
                                                   [&](const std::optional<ZVError> &) { loggedIn = true; });
    waitFor([&] { return loggedIn; });

    ManualClock clock;
    ui::Window window;
    auto *tabs = new ZVTabBarController;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    clock.advance(1);
    auto *stack = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());

    Stats firstFrame, scrollFrame, pageBlurWorker, helperBlur, sheetFirst, sheetSlide, announce, purchase;

    // The anchor page: tap to first frame, then a scroll down and back.
    for (int i = 0; i < runs; ++i) {
        auto item = std::make_shared<AnchorItem>();
        item->setId(QStringLiteral("2000%1").arg(1 + i % 9));
        item->setNick_name(QStringLiteral("主播"));
        QElapsedTimer t;
        t.start();
        auto *page = ZVAnchorViewController::showAnchor(item, stack, false);
        clock.advance(0.01);
        paint();
        firstFrame.add(msSince(t));
        if (!waitFor([&] { return page->viewModel()->item() != nullptr; }))
            ++firstFrame.failures;
        waitFor([&] { return !page->anchorHeaderView()->backdrop().isNull(); }, 3000);
        for (int y = -60; y <= 300; y += 6) {
            QElapsedTimer f;
            f.start();
            page->tableView()->setContentOffset(QPointF(0, y));
            paint();
            scrollFrame.add(msSince(f));
        }
        stack->popViewControllerAnimated(false);
        clock.advance(1);
    }

    // The header's blur: on the worker (what the page does) and today's helper on this thread.
    const QPixmap avatar = bench::picture(240, 240, 3);
    for (int i = 0; i < runs / 4 + 1; ++i) {
        QElapsedTimer t;
        t.start();
        const QImage blurred = ui::BlurCache::blur(avatar.toImage(), QSize(750, 580),
                                                   AnchorTableHeadView::kBlurRadius, ui::BlurStyle::Dark);
        pageBlurWorker.failures += blurred.isNull() ? 1 : 0;
        pageBlurWorker.add(msSince(t));
        t.restart();
        const QPixmap helper = UIImageUtil::blurImageWithBlur(avatar.scaled(750, 580), 0.5);
        helperBlur.failures += helper.isNull() ? 1 : 0;
        helperBlur.add(msSince(t));
    }

    // The share sheet: first frame, then its slide in frames of 1/60 s.
    auto share = std::make_shared<ZVShareModel>();
    share->setUrl(QStringLiteral("http://127.0.0.1/share/room/10001"));
    share->setSubtitle(QStringLiteral("凌霜正在直播"));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        ZVSocalView::manager().showPortraitWithModel(share, {});
        paint();
        sheetFirst.add(msSince(t));
        for (int f = 0; f < 16; ++f) {
            QElapsedTimer s;
            s.start();
            clock.advance(1.0 / 60);
            paint();
            sheetSlide.add(msSince(s));
        }
        ZVSocalView::manager().dismiss();
    }

    // One announcement to 200 buttons bound to the same anchor.
    {
        ui::View holder(QRectF(0, 0, 375, 667));
        auto record = std::make_shared<AnchorItem>();
        record->setId(QStringLiteral("20001"));
        std::vector<ZVFollowButton *> buttons;
        for (int i = 0; i < 200; ++i) {
            auto *b = new ZVFollowButton(&holder);
            b->setGeometry(10 + (i % 5) * 70, 10 + (i / 5) * 15, 60, 14);
            b->setAnchorItem(std::make_shared<AnchorItem>(*record));
            buttons.push_back(b);
        }
        for (int i = 0; i < runs; ++i) {
            record->setFollowed(i % 2 == 0);
            QElapsedTimer t;
            t.start();
            postAnchorInfoUpdate(record);
            announce.add(msSince(t));
            if (buttons.back()->isFollowed() != record->followed())
                ++announce.failures;
        }
    }

    // A purchase from the store's answer to the credited balance; the dialog answers at once.
    {
        QTemporaryDir dir;
        store::PaymentQueue queue(dir.path());
        queue.setStoreAddress(QUrl(server.baseUrl()));
        QElapsedTimer t;
        queue.setConfirmHandler([&](const store::Product &, std::function<void(bool)> answer) {
            t.start();
            answer(true);
        });
        RechargeTransactionObserver observer(queue);
        for (int i = 0; i < runs; ++i) {
            const qint64 before = UserViewModel::sharedInstance().curUserAll()->user()->cash();
            queue.addPayment(store::Payment{QStringLiteral("com.zorv.cash.6")});
            const bool credited = waitFor(
                [&] { return UserViewModel::sharedInstance().curUserAll()->user()->cash() == before + 60; });
            if (credited)
                purchase.add(msSince(t));
            else
                ++purchase.failures;
        }
    }

    firstFrame.print("anchor page: tap to first frame");
    scrollFrame.print("anchor page: one scroll frame");
    pageBlurWorker.print("header blur 750x580 r100 (worker's time)");
    helperBlur.print("header blur: today's helper, calling thread");
    sheetFirst.print("share sheet: tap to first frame");
    sheetSlide.print("share sheet: one slide frame");
    announce.print("follow announcement to 200 buttons");
    purchase.print("purchase: store answer to credited balance");

    bench::Goals goals;
    goals.runs("anchor page: tap to first frame", firstFrame.failures, runs);
    goals.runs("header blur on the worker", pageBlurWorker.failures, runs / 4 + 1);
    goals.runs("header blur: today's helper", helperBlur.failures, runs / 4 + 1);
    goals.runs("follow announcement to 200 buttons", announce.failures, runs);
    goals.runs("purchase: store answer to credited balance", purchase.failures, runs);
    bench::uptime();
    return goals.finish();
}
