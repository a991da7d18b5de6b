/*
 * Tests three kinds of feedback: toasts over the shell's window, the load status overlay on a host
 * view, and the turning picture of the refresh view. Where timing matters, a ManualClock is
 * created first and moved by hand, so delays pass through advance() instead of real waiting. The
 * Host fixture gives the overlay a load handler that only counts, which lets a test tell a state
 * change that loads from one that does not. States are set through the overlay's own calls and
 * read back from its widgets.
 */
#include "ShellFixture.h"

#include "app/TipManager.h"
#include "app/ui/RXCustomRefreshView.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/util/UIApplication+Util.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <QPointer>

#include <numbers>

TEST_F(ShellTest, ToastSlidesInStaysAndLeavesOnItsOwnTimers) {
    ManualClock clock;
    const qsizetype earlier = TipManager::bars().size(); // bars of earlier tests in this process
    TipManager::showError(QStringLiteral("网络异常"));
    ASSERT_EQ(TipManager::bars().size(), earlier + 1);
    QWidget *bar = TipManager::bars().last();
    // Becomes null when the bar is destroyed, so the end of the test can ask whether it is gone
    // without touching a dangling pointer.
    QPointer<QWidget> alive(bar);
    EXPECT_EQ(bar->parentWidget(), nullptr) << "not on screen before 0.02 s";

    struct Step {
        double at; // seconds since the call
        bool onScreen;
        qreal top;
        qreal alpha;
    };
    // At each time the model values (where the bar is heading) as the phone would report them.
    const Step steps[] = {{0.01, false, -64, 1}, {0.03, true, 0, 1}, {1.0, true, 0, 1}, {1.6, true, -64, 0}};
    double now = 0;
    for (const Step &s : steps) {
        // advance() takes a difference while the table holds times since the call: the steps are
        // 0.01, 0.02, 0.97 and 0.6 seconds.
        clock.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(bar->parentWidget() == window, s.onScreen) << s.at;
        EXPECT_EQ(ui::frame(bar).top(), s.top) << s.at;
        EXPECT_DOUBLE_EQ(ui::alpha(bar), s.alpha) << s.at;
    }
    // Out of sight means exactly one bar height, 64 points, above the top edge.
    EXPECT_EQ(ui::frame(bar), QRectF(0, -64, 375, 64));
    auto *label = bar->findChild<ui::Label *>();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("网络异常")); // a text that fits is shown whole
    EXPECT_EQ(ui::center(label), QPointF(187.5, 42));
    EXPECT_EQ(qobject_cast<ui::View *>(bar)->backgroundColor(), QColor(230, 51, 51));
    clock.advance(0.5);
    // The clock now stands at 2.1 s, but a deferred deletion is a posted event and no event loop
    // is running here, so it has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "gone at about 2.0 s";
}

TEST_F(ShellTest, ToastsAreNotQueuedAndSkipWindowsAboveTheNormalLevel) {
    ManualClock clock;
    const qsizetype earlier = TipManager::bars().size();
    auto *alert = new ui::AlertView(QStringLiteral("提示"), {}, QStringLiteral("好"));
    alert->show();
    TipManager::showTip(QString()); // an empty text still shows the green bar
    clock.advance(0.5);
    TipManager::showTip(
        QStringLiteral("一条非常非常长的提示文字，比屏幕还要宽，不换行，在屏幕边上缩短成省略号而不是被截断"));
    clock.advance(0.1);
    // bars() can still list toasts of earlier tests; skipping the first `earlier` entries leaves
    // this test's two.
    const QList<QWidget *> bars = TipManager::bars().mid(earlier);
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(UIApplicationUtil::topValideWindow(), window);
    for (QWidget *b : bars)
        EXPECT_EQ(b->parentWidget(), window) << "under the alert, on the normal window";
    EXPECT_EQ(qobject_cast<ui::View *>(bars[0])->backgroundColor(), QColor(99, 178, 29));
    // Qt keeps siblings in stacking order, the last child on top, so a higher index means drawn
    // above.
    const QList<QObject *> order = window->children();
    EXPECT_GT(order.indexOf(bars[1]), order.indexOf(bars[0])) << "the later bar lies over the earlier";
    // A text wider than the screen ends in an ellipsis within it, on one centred line.
    auto *longLabel = bars[1]->findChild<ui::Label *>();
    EXPECT_LE(ui::frame(longLabel).width(), 375 - 20);
    EXPECT_GE(ui::frame(longLabel).left(), 10);
    EXPECT_TRUE(longLabel->text().endsWith(QChar(0x2026))) << qPrintable(longLabel->text());
    EXPECT_TRUE(longLabel->text().startsWith(QStringLiteral("一条非常"))) << qPrintable(longLabel->text());
    EXPECT_EQ(ui::center(longLabel).x(), 187.5);
    // The time is now 1.6 s after the first toast and 1.1 s after the second, which was shown at
    // 0.5 s: the first is on its way out while the second is still due to stay.
    clock.advance(1.0);
    EXPECT_EQ(ui::frame(bars[0]).top(), -64) << "the first leaves on its own timer";
    EXPECT_EQ(ui::frame(bars[1]).top(), 0);
    alert->clickButtonAtIndex(0);
    // Lets the closing alert and the second toast run to their end while this test's clock still
    // exists.
    clock.advance(3);
}

namespace {
// The overlay is found through the host, not created here, and it lives in the host's widget tree.
// `loads` counts the runs of the handler, so it must outlive the overlay's use of it.
struct Host : ::testing::Test {
    ui::View host{QRectF(0, 0, 375, 667)};
    int loads = 0;
    ZVLoadStatusView *overlay = nullptr;
    void SetUp() override {
        host.setBackgroundColor(QColor(240, 240, 240));
        KQLoadStatus::addLoadStatusViewWithLoadHandler(&host, [this] { ++loads; });
        overlay = KQLoadStatus::statusView(&host);
        // In Qt a child counts as visible only when its ancestors are shown, so without this every
        // isVisible() check on the overlay would be false.
        host.show();
    }
};
} // namespace

TEST_F(Host, AttachesOnceHiddenWithTheHostsLook) {
    ASSERT_NE(overlay, nullptr);
    KQLoadStatus::addLoadStatusViewWithLoadHandler(&host,
                                                   [] { FAIL() << "the second block is never taken"; });
    EXPECT_EQ(KQLoadStatus::statusView(&host), overlay);
    EXPECT_EQ(host.findChildren<ZVLoadStatusView *>().size(), 1);
    EXPECT_EQ(overlay->status(), ZVLoadStatusSuccess);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(overlay->backgroundColor(), QColor(240, 240, 240));
    EXPECT_EQ(overlay->animationImages().size(), 6);
    host.setFrame(QRectF(0, 0, 375, 500));
    EXPECT_EQ(ui::frame(overlay), QRectF(0, 0, 375, 500)) << "it follows the host's size";
    // Runs the handler given first: `loads` reaches 1, and the second block would fail the test if
    // it had replaced it. The two failures after it add no load at once.
    overlay->triggerLoading();
    overlay->setStatusFail();
    overlay->setStatusFail();
    EXPECT_EQ(loads, 1);
}

TEST_F(Host, StateTable) {
    struct Row {
        int status;
        bool visible, takesTaps, picture, text;
        QString label;
        int loadsAfter;
    };
    const QString fail = QStringLiteral("加载失败...\n请点击屏幕，重新加载");
    const Row rows[] = {
        {ZVLoadStatusLoading, true, false, true, true, QStringLiteral("正在加载中..."), 1},
        {ZVLoadStatusLoading, true, false, true, true, QStringLiteral("正在加载中..."), 2},
        {ZVLoadStatusFail, true, true, true, true, fail, 2},
        {ZVLoadStatusEmpty, true, false, true, true, QStringLiteral("暂无内容"), 2},
        {ZVLoadStatusSuccess, false, false, false, false, QString(), 2},
    };
    // The rows act on one overlay in order, so loadsAfter is a running total. Setting Loading
    // twice gives 1 and then 2, which shows that repeating the state runs the handler again; the
    // other states leave the total at 2.
    for (const Row &r : rows) {
        overlay->setStatus(r.status);
        EXPECT_EQ(overlay->isVisible(), r.visible) << r.status;
        EXPECT_EQ(ui::isUserInteractionEnabled(overlay), r.takesTaps) << r.status;
        EXPECT_EQ(overlay->stateImageView()->isVisible(), r.picture) << r.status;
        EXPECT_EQ(overlay->statusLabel()->isVisible(), r.text) << r.status;
        if (r.text) {
            EXPECT_EQ(overlay->statusLabel()->text(), r.label) << r.status;
        }
        EXPECT_EQ(loads, r.loadsAfter) << r.status;
    }
    // Loading is entered again after Success had hidden the picture, so the animation has to start
    // anew.
    overlay->triggerLoading();
    EXPECT_TRUE(overlay->stateImageView()->isAnimating());
    EXPECT_EQ(overlay->stateImageView()->animationDuration(), 1.0) << "six frames, one second a turn";
}

TEST_F(Host, OnlyTheFailedStateTakesATapWhichLoadsAgain) {
    // The button is added after the host was shown, so it needs its own show(). As the newest
    // child it would also lie over the overlay, hence the raise().
    auto *beneath = new ui::Button(&host);
    ui::setFrame(beneath, ui::bounds(&host));
    beneath->show();
    overlay->raise();
    int beneathTaps = 0;
    QObject::connect(beneath, &ui::Button::touchUpInside, [&] { ++beneathTaps; });
    // mouseClick() delivers straight to the widget it is given, so the target is looked up first,
    // as a real tap would find it. childAt() passes over widgets that are transparent to the
    // mouse, and mapFrom() turns the host's point into that widget's own coordinates.
    auto tap = [&] {
        if (QWidget *w = host.childAt(187, 300))
            QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(&host, QPoint(187, 300)));
    };
    overlay->setStatusEmpty();
    tap();
    EXPECT_EQ(beneathTaps, 1);
    EXPECT_EQ(overlay->status(), ZVLoadStatusEmpty);
    overlay->setStatusFail();
    tap();
    // Still 1 from the tap in the empty state: the failed overlay kept this tap for itself.
    EXPECT_EQ(beneathTaps, 1);
    EXPECT_EQ(overlay->status(), ZVLoadStatusLoading);
    EXPECT_EQ(loads, 1);
}

// While failed, the overlay loads again by itself in the screen content's rhythm; a tap tries at
// once, an answer ends the run (the next failure starts from the first spacing), and an overlay
// that went with its screen asks for nothing more.
TEST_F(Host, AFailedOverlayLoadsAgainByItselfUntilAnAnswer) {
    ManualClock clock;
    // Reads the intervals from the rhythm table itself, so the test holds no copies of its
    // numbers.
    const auto spacing = [](int attempt) {
        return connection_rhythms::of(Connection::ScreenContent).spacing(attempt);
    };
    // Moves the clock to just before the next try and then to it: one load, at its time only.
    const auto nextTryAfter = [&](double seconds) {
        // Counts relative to the current total, so the helper works at any point of the run. For a
        // spacing of s it checks at s - 0.01 that nothing has loaded, then at s that exactly one
        // load has.
        const int before = loads;
        clock.advance(seconds - 0.01);
        EXPECT_EQ(loads, before) << "not before " << seconds << " s";
        clock.advance(0.01);
        EXPECT_EQ(loads, before + 1) << "at " << seconds << " s";
        EXPECT_EQ(overlay->status(), ZVLoadStatusLoading);
    };
    overlay->triggerLoading();
    // Each try leaves the overlay loading, and failing it again moves on to the next, higher
    // attempt number.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        overlay->setStatusFail();
        overlay->setStatusFail(); // told twice: still one try, at its time
        nextTryAfter(spacing(attempt));
    }
    overlay->setStatusFail();
    overlay->statusLabelTapped();
    // One load from triggerLoading(), six from the loop and one from the tap make 8.
    EXPECT_EQ(loads, 8) << "a tap tries at once";
    // Without the tap the seventh try would fall due within this time and make it 9.
    clock.advance(spacing(7));
    EXPECT_EQ(loads, 8) << "and takes the pending try's place";

    overlay->setStatusEmpty();
    clock.advance(60);
    EXPECT_EQ(loads, 8) << "an answer ends the run";
    overlay->setStatusFail();
    // The spacing is that of attempt 1 again, not 8: the empty answer has reset the count.
    nextTryAfter(spacing(1));
    overlay->setStatusSuccess();
    EXPECT_FALSE(overlay->retryRhythm().isPending());

    // A closed screen: its overlay goes with its view, and so do its tries.
    int closedLoads = 0;
    auto *closed = new ui::View(QRectF(0, 0, 375, 667));
    KQLoadStatus::addLoadStatusViewWithLoadHandler(closed, [&] { ++closedLoads; });
    // Leaves a try pending at the moment the view is deleted, which is the case under test.
    KQLoadStatus::statusView(closed)->setStatusFail();
    delete closed;
    clock.advance(60);
    EXPECT_EQ(closedLoads, 0);
}

TEST_F(Host, LayoutCentresWhatIsShownAndStacksPictureOverText) {
    overlay->setStatusFail();
    const QPointF c = ui::bounds(overlay).center();
    const QRectF picture = ui::frame(overlay->stateImageView());
    const QRectF text = ui::frame(overlay->statusLabel());
    // In the 375 by 667 host the centre is (187.5, 333.5), so the picture's centre is at y 303.5
    // and the text starts where the picture ends.
    EXPECT_EQ(picture.center(), c - QPointF(0, 30));
    EXPECT_EQ(text.top(), picture.bottom());
    EXPECT_LE(text.width(), 375 - 20);

    // With no picture for the failed state the text alone takes the centre; below, an empty text
    // does the same for the picture.
    overlay->setFailImage({});
    overlay->setStatusFail();
    EXPECT_EQ(ui::frame(overlay->statusLabel()).center(), c);
    overlay->setEmptyText(QString());
    overlay->setStatusEmpty();
    EXPECT_EQ(ui::frame(overlay->stateImageView()).center(), c);
    EXPECT_TRUE(overlay->statusLabel()->isHidden());
}

TEST(RXCustomRefreshView, TurnsWithThePullAndSpinsWithoutJumping) {
    ManualClock clock;
    RXCustomRefreshView view(QRectF(0, 0, 24, 24));
    EXPECT_FALSE(view.rotationImageView()->image().isNull());
    view.rotationWithContentOffset(-65);
    EXPECT_NEAR(view.rotationImageView()->angle(), 2 * std::numbers::pi, 1e-9)
        << "60 points past 5 is a turn";
    view.rotationWithContentOffset(-5);
    EXPECT_NEAR(view.rotationImageView()->angle(), 0, 1e-9);
    // 15 points past the 5 where turning starts. The angle is read back as the resting position
    // that the spin starts from and returns to.
    view.rotationWithContentOffset(-20);
    const qreal rest = view.rotationImageView()->angle();

    view.startRefreshAnimation();
    clock.advance(0.65 / 4);
    // A full turn takes 0.65 s, so the clock has moved by a quarter turn; the wait runs the event
    // loop until the view shows it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.rotationImageView()->angle() != rest; }));
    const qreal quarter = view.rotationImageView()->angle();
    EXPECT_NEAR(quarter - rest, std::numbers::pi / 2, 1e-6);
    view.startRefreshAnimation(); // restarting continues from the turn shown
    QCoreApplication::processEvents();
    // The clock has not moved since the restart, so a jump back to `rest` would show here.
    EXPECT_NEAR(view.rotationImageView()->angle(), quarter, 1e-6);
    view.stopRefreshAnimation();
    EXPECT_NEAR(view.rotationImageView()->angle(), rest, 1e-9);
}
