#include "platform/ui/views/Animator.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/Snapshot.h"
#include "platform/ui/views/View.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct Completions {
    std::vector<bool> calls;
    ui::Animator::Completion record() {
        return [this](bool finished) { calls.push_back(finished); };
    }
};
} // namespace

TEST(Animator, ModelValueAtOnceScreenFollowsAndCompletionRunsOnceWhenFinished) {
    ManualClock clock;
    ui::View parent(QRectF(0, 0, 375, 667));
    auto *v = new ui::View(QRectF(0, 0, 100, 100), &parent);
    parent.show();
    Completions c;
    ui::Animator::animate(
        0.5, {ui::Change::frameTo(v, QRectF(200, 300, 50, 50)), ui::Change::alphaTo(v, 0.5)}, c.record());
    EXPECT_EQ(ui::frame(v), QRectF(200, 300, 50, 50));
    EXPECT_DOUBLE_EQ(ui::alpha(v), 0.5);
    EXPECT_EQ(v->geometry(), QRect(0, 0, 100, 100)) << "the screen has not moved yet";
    clock.advance(0.25);
    EXPECT_TRUE(QTest::qWaitFor([v] { return v->x() > 0; })); // a tick of the screen at the half-way time
    EXPECT_LT(v->x(), 200);
    clock.advance(0.3);
    EXPECT_EQ(c.calls, std::vector<bool>{true});
    EXPECT_EQ(v->geometry(), QRect(200, 300, 50, 50));
    EXPECT_FALSE(ui::Animator::isAnimating(v));
}

// A layout pass while a view fades moves it at once and stays when the fade ends.
// The children that follow a view's size (a video filling its player) move with it on screen,
// frame by frame: never at its new size inside its old one, or at its old size inside its new.
TEST(Animator, ChildrenThatFollowTheSizeMoveWithTheView) {
    ManualClock clock;
    ui::View window(QRectF(0, 0, 375, 667));
    auto *player = new ui::View(QRectF(0, 0, 375, 211), &window);
    auto *video = new ui::View(ui::bounds(player), player);
    ui::setAutoresizingMask(video, ui::FlexibleSize);
    auto *mark = new ui::View(QRectF(345, 10, 20, 20), video); // a button at the right, 10 from the edge
    ui::setAutoresizingMask(mark, ui::FlexibleLeftMargin);
    window.show();
    ui::Animator::animate(0.5, {ui::Change::frameTo(player, QRectF(190, 516, 182, 99))});
    EXPECT_EQ(ui::frame(video), QRectF(0, 0, 182, 99)) << "the model value changes at once";
    EXPECT_EQ(video->geometry(), QRect(0, 0, 375, 211)) << "the screen has not moved yet";
    for (const double step : {0.1, 0.15, 0.2}) {
        clock.advance(step);
        QTest::qWait(20);
        SCOPED_TRACE(player->width());
        EXPECT_EQ(video->geometry(), player->rect());
        EXPECT_NEAR(mark->x(), video->width() - 30, 1); // each rounded to whole pixels by itself
    }
    clock.advance(0.1);
    QTest::qWait(20);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 182, 99));
    EXPECT_EQ(mark->geometry(), QRect(152, 10, 20, 20));
    EXPECT_FALSE(ui::Animator::isAnimating(video));
}

TEST(Animator, AFrameSetWhileOnlyTheAlphaMovesTakesEffectAtOnce) {
    ManualClock clock;
    ui::View parent(QRectF(0, 0, 375, 667));
    auto *v = new ui::View(QRectF(0, 0, 100, 100), &parent);
    parent.show();
    ui::Animator::animate(0.5, {ui::Change::alphaTo(v, 0)});
    ui::setFrame(v, QRectF(10, 300, 100, 100));
    EXPECT_EQ(v->geometry(), QRect(10, 300, 100, 100));
    ui::setAlpha(v, 1); // the model alpha changes; the screen keeps fading
    clock.advance(0.6);
    EXPECT_EQ(v->geometry(), QRect(10, 300, 100, 100));
    EXPECT_EQ(ui::frame(v), QRectF(10, 300, 100, 100));
    EXPECT_DOUBLE_EQ(ui::alpha(v), 1.0);
}

TEST(Animator, InterruptedRemovedDestroyedAndInstantAnimationsCompleteOnce) {
    ManualClock clock;
    ui::View parent(QRectF(0, 0, 375, 667));
    auto *v = new ui::View(QRectF(0, 0, 100, 100), &parent);
    Completions first, second, third, fourth, instant;

    // A later animation of the same property takes over from where the screen is.
    ui::Animator::animate(1.0, {ui::Change::frameTo(v, QRectF(100, 0, 100, 100))}, first.record());
    ui::Animator::animate(1.0, {ui::Change::frameTo(v, QRectF(0, 100, 100, 100))}, second.record());
    EXPECT_EQ(first.calls, std::vector<bool>{false});
    EXPECT_TRUE(second.calls.empty());

    // Stopping all animations of the view ends them unfinished, at their destination.
    ui::Animator::removeAllAnimations(v);
    EXPECT_EQ(second.calls, std::vector<bool>{false});
    EXPECT_EQ(v->geometry(), QRect(0, 100, 100, 100));

    // A destroyed target ends its animation unfinished when it falls due.
    auto *doomed = new ui::View(QRectF(0, 0, 10, 10), &parent);
    ui::Animator::animate(0.5, {ui::Change::alphaTo(doomed, 0)}, third.record());
    delete doomed;
    clock.advance(0.6);
    EXPECT_EQ(third.calls, std::vector<bool>{false});

    // Different properties of one view run side by side.
    ui::Animator::animate(0.5, {ui::Change::alphaTo(v, 0)}, fourth.record());
    ui::Animator::animate(0, {ui::Change::frameTo(v, QRectF(1, 2, 3, 4))}, instant.record());
    EXPECT_EQ(instant.calls, std::vector<bool>{true});
    EXPECT_EQ(v->geometry(), QRect(1, 2, 3, 4));
    clock.advance(0.6);
    EXPECT_EQ(fourth.calls, std::vector<bool>{true});
    EXPECT_EQ(ui::Animator::runningCount(), 0);
}

TEST(Animator, TurningAViewShowsASnapshotWhileTheLiveWidgetRests) {
    ManualClock clock;
    ui::View parent(QRectF(0, 0, 375, 667));
    auto *card = new ui::View(QRectF(50, 50, 100, 150), &parent);
    card->setBackgroundColor(Qt::red);
    parent.show();
    QTransform turned;
    turned.rotate(30);
    turned.scale(0.5, 0.5);
    ui::Animator::animate(0.3, {ui::Change::transformTo(card, turned)});
    clock.advance(0.1);
    EXPECT_TRUE(QTest::qWaitFor([card] { return ui::snapshotOf(card) != nullptr; }))
        << "the first tick paints it";
    EXPECT_TRUE(card->isHidden());
    clock.advance(0.4);
    EXPECT_EQ(ui::transform(card), turned);
    ui::Animator::animate(0.3, {ui::Change::transformTo(card, QTransform())});
    clock.advance(0.4);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::snapshotOf(card), nullptr);
    EXPECT_FALSE(card->isHidden());
}

// The picture standing in for a turned view keeps what the view leaves unpainted clear: the
// corners of a rounded card show what lies under them.
TEST(Animator, ASnapshotOfARoundedViewKeepsItsCornersClear) {
    ui::View parent(QRectF(0, 0, 200, 300));
    parent.setBackgroundColor(Qt::green);
    auto *card = new ui::View(QRectF(50, 50, 100, 150), &parent);
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(20);
    parent.show();
    ui::setTransform(card, QTransform::fromScale(0.9, 0.9));
    ASSERT_NE(ui::snapshotOf(card), nullptr);
    const QImage shown = parent.grab().toImage();
    EXPECT_EQ(shown.pixelColor(57, 60), QColor(Qt::green)) << "outside the rounded corner";
    EXPECT_EQ(shown.pixelColor(100, 125), QColor(Qt::white)) << "the card itself";
}

TEST(Views, FramesAreReportedAtOnceAndChildrenFollowTheirMasks) {
    ui::View parent(QRectF(0, 0, 300, 200));
    auto *fill = new ui::View(QRectF(10, 10, 280, 180), &parent);
    auto *pinnedRight = new ui::View(QRectF(250, 10, 40, 40), &parent);
    ui::setAutoresizingMask(fill, ui::FlexibleSize);
    ui::setAutoresizingMask(pinnedRight, ui::FlexibleLeftMargin);
    std::vector<std::pair<QRectF, QRectF>> reports;
    QObject::connect(fill, &ui::View::frameChanged, [&](const QRectF &o, const QRectF &n) {
        reports.push_back({o, n});
    });
    parent.setFrame(QRectF(0, 0, 400, 100)); // hidden: Qt holds its resize event back, we do not
    EXPECT_EQ(ui::frame(fill), QRectF(10, 10, 380, 80));
    EXPECT_EQ(ui::frame(pinnedRight), QRectF(350, 10, 40, 40));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, QRectF(10, 10, 280, 180));
    parent.show();
    EXPECT_EQ(ui::frame(fill), QRectF(10, 10, 380, 80)) << "the late resize event changes nothing more";

    // Fractions are kept; the widget gets whole pixels.
    ui::setFrame(fill, QRectF(0.5, 0, 187.5, 10));
    EXPECT_EQ(ui::frame(fill), QRectF(0.5, 0, 187.5, 10));
    EXPECT_EQ(fill->geometry(), QRect(1, 0, 187, 10));
}
