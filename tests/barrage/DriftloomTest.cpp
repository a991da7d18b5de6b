#include "player/barrage/Driftloom.h"
#include "platform/foundation/ManualClock.h"
#include "player/barrage/BarrageCanvas.h"
#include "player/barrage/BarrageSpriteView.h"
#include "player/barrage/BarrageWalkTextSprite.h"

#include <QCoreApplication>
#include <QWidget>

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace {

BarrageDescriptor walkText(const QString &text, double speed = 100, std::optional<double> delay = {}) {
    BarrageDescriptor d(QStringLiteral("BarrageWalkTextSprite"));
    d.params().insert("text", text);
    d.params().insert("textColor", QColor(Qt::white));
    d.params().insert("speed", speed);
    d.params().insert("direction", 1);
    if (delay)
        d.params().insert("delay", *delay);
    return d;
}

// A renderer over a 375 x 211 video with the room's margins, so the canvas is 375 x 91.
struct Room {
    ManualClock clock;
    QWidget video;
    Driftloom renderer;

    Room() {
        video.resize(375, 211);
        renderer.setCanvasMargin(QMarginsF(0, 60, 0, 60));
        renderer.view()->setParent(&video);
    }
    // As on a real clock, a comment arrives a moment after the last tick read the time (one
    // arriving at the very reading of the last tick would be due at that tick).
    void receive(const BarrageDescriptor &d) {
        clock.advance(1e-6);
        renderer.receive(d);
        QCoreApplication::sendPostedEvents(&renderer);
    }
    void tick(double seconds) {
        clock.advance(seconds);
        renderer.clock().update();
    }
    BarrageSpriteList active() const {
        return renderer.dispatcher() ? renderer.dispatcher()->activeSprites() : BarrageSpriteList{};
    }
};

} // namespace

TEST(Driftloom, CommentsFlyFromReceiptToRetirement) {
    Room room;
    room.receive(walkText("dropped before start"));
    room.renderer.start();
    EXPECT_EQ(room.renderer.view()->geometry(), QRect(0, 60, 375, 91));
    room.receive(walkText("first"));
    room.receive(walkText("second"));
    EXPECT_EQ(room.renderer.spritesNumberWithName("BarrageWalkTextSprite"), 0); // waiting ones never count
    room.tick(1.0 / 60);
    const BarrageSpriteList active = room.active();
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(room.renderer.spritesNumberWithName("BarrageWalkTextSprite"), 2);
    EXPECT_EQ(room.renderer.spritesNumberWithName(), 2);
    EXPECT_EQ(room.renderer.spritesNumberWithName("BarrageWalkSprite"), 0); // exactly that class
    EXPECT_EQ(room.renderer.spritesNumberWithName("NoSuchSprite"), 0);
    EXPECT_EQ(room.renderer.view()->spriteViews().size(), 2);
    // The second was placed knowing the first: below it, both starting at the right edge.
    EXPECT_DOUBLE_EQ(active[0]->origin().y(), 0);
    EXPECT_GT(active[1]->origin().y(), active[0]->size().height() - 1);
    EXPECT_DOUBLE_EQ(active[1]->origin().x(), 375);

    room.tick(1.0);
    EXPECT_NEAR(active[0]->position().x(), 275, 1e-6); // 100 points a second of clock time
    while (!room.active().isEmpty())
        room.tick(0.5);
    EXPECT_TRUE(room.renderer.view()->spriteViews().isEmpty());
    EXPECT_EQ(active[0]->view(), nullptr); // views are let go when their sprite retires
}

// The display refresh runs only while a comment waits or flies: an idle room (most of a visit)
// costs no tick. A comment after a long sleep flies as if the refreshes had gone on.
TEST(Driftloom, TheRefreshSleepsWhileNothingWaitsOrFlies) {
    Room room;
    room.renderer.start();
    EXPECT_TRUE(room.renderer.clock().isRefreshing());
    room.tick(1.0 / 60);
    EXPECT_FALSE(room.renderer.clock().isRefreshing()) << "nothing to move";
    room.clock.advance(30);
    room.receive(walkText("late", 100, 0.5));
    EXPECT_TRUE(room.renderer.clock().isRefreshing()) << "a comment waits";
    room.tick(0.25);
    EXPECT_TRUE(room.active().isEmpty());
    room.tick(0.25);
    ASSERT_EQ(room.active().size(), 1);
    const BarrageSpritePtr late = room.active().first();
    EXPECT_DOUBLE_EQ(late->origin().x(), 375);
    room.tick(1.0);
    EXPECT_NEAR(late->position().x(), 275, 1e-6) << "the clock caught up with the sleep";
    while (!room.active().isEmpty()) {
        EXPECT_TRUE(room.renderer.clock().isRefreshing());
        room.tick(0.5);
    }
    EXPECT_FALSE(room.renderer.clock().isRefreshing());
    room.renderer.setRedisplay(true); // time may go back: the refreshes go on
    EXPECT_TRUE(room.renderer.clock().isRefreshing());
    room.tick(1.0 / 60);
    EXPECT_TRUE(room.renderer.clock().isRefreshing());
}

TEST(Driftloom, DelaysCountFromReceiptAndLoadedOnesFromStart) {
    Room room;
    room.renderer.load({walkText("loaded", 100, 0.5)});
    room.tick(3.0); // not started: nothing runs, loaded ones wait for the start
    room.renderer.start();
    room.tick(1.0);
    room.receive(walkText("delayed", 100, 2.0)); // due at 3.0
    room.tick(0.25);
    ASSERT_EQ(room.active().size(), 1); // "loaded", due 0.5 after the start
    for (int i = 0; i < 6; ++i) {
        room.tick(0.25);
        EXPECT_EQ(room.active().size(), 1) << i;
    }
    room.tick(0.25); // 3.0
    EXPECT_EQ(room.active().size(), 2);
}

TEST(Driftloom, PauseHoldsTimeAndDropsWhatArrivesMeanwhile) {
    Room room;
    room.renderer.start();
    room.receive(walkText("moving"));
    room.tick(0.5);
    const BarrageSpritePtr moving = room.active().value(0);
    ASSERT_TRUE(moving);
    room.tick(0.5);
    const QPointF before = moving->position();
    const double currentBefore = room.renderer.currentTime();

    room.renderer.pause();
    room.receive(walkText("while paused"));
    room.receive(walkText("later", 100, 1.0)); // due one second after the pause began
    room.tick(2.0);
    room.renderer.pause(); // pausing again keeps time still
    room.tick(2.0);
    EXPECT_EQ(moving->position(), before);
    EXPECT_DOUBLE_EQ(room.renderer.currentTime(), currentBefore);
    EXPECT_NEAR(room.renderer.pausedDuration(), 2.0, 1e-5);

    room.renderer.start(); // resume: no jump
    EXPECT_NEAR(room.renderer.pausedDuration(), 4.0, 1e-5);
    room.tick(1.0 / 60);
    EXPECT_NEAR(moving->position().x(), before.x() - 100.0 / 60, 1e-6);
    EXPECT_EQ(room.active().size(), 1); // the one received while paused was due then: dropped
    for (int i = 0; i < 70; ++i)
        room.tick(1.0 / 60);
    EXPECT_EQ(room.active().size(), 2); // "later" is shown a second after the resume
}

TEST(Driftloom, SpeedMovesSpritesFasterButNotTheirTimetable) {
    Room room;
    room.renderer.setSpeed(0); // ignored
    room.renderer.setSpeed(-1);
    EXPECT_DOUBLE_EQ(room.renderer.speed(), 1.0);
    room.renderer.start();
    room.renderer.setSpeed(2.0);
    room.receive(walkText("fast"));
    room.receive(walkText("on time", 100, 1.0));
    room.tick(0.1);
    const BarrageSpritePtr fast = room.active().value(0);
    ASSERT_TRUE(fast);
    room.tick(0.25);
    EXPECT_NEAR(fast->position().x(), 375 - 50, 1e-6); // 100 points/s of clock time, clock at 2x
    room.tick(0.6);
    EXPECT_EQ(room.active().size(), 1);
    room.tick(0.1);
    EXPECT_EQ(room.active().size(), 2); // activation follows the current time, 1.0 s after receipt

    // A speed set while paused takes effect on resume.
    room.renderer.pause();
    room.renderer.setSpeed(3.0);
    EXPECT_DOUBLE_EQ(room.renderer.speed(), 0);
    room.renderer.start();
    EXPECT_DOUBLE_EQ(room.renderer.speed(), 3.0);
}

TEST(Driftloom, StopClearsTheScreenAndTheWaitingAndFreesTheImages) {
    Room room;
    room.renderer.start();
    room.receive(walkText("on screen"));
    room.receive(walkText("waiting", 100, 5.0));
    room.tick(0.1);
    ASSERT_EQ(room.renderer.view()->spriteViews().size(), 1);
    EXPECT_GT(room.renderer.imageCache().bytes(), 0);
    const double clockTime = room.renderer.time();

    room.renderer.stop();
    EXPECT_TRUE(room.renderer.view()->spriteViews().isEmpty());
    EXPECT_EQ(room.renderer.imageCache().bytes(), 0);
    EXPECT_EQ(room.renderer.spritesNumberWithName(), 0);
    room.receive(walkText("after stop"));
    room.renderer.start();
    EXPECT_DOUBLE_EQ(room.renderer.currentTime(), 0);
    for (int i = 0; i < 40; ++i)
        room.tick(0.25);
    EXPECT_TRUE(room.renderer.view()->spriteViews().isEmpty());
    EXPECT_GT(room.renderer.time(), clockTime); // the clock's time runs on across runs
}

namespace {
struct TimeSource final : DriftloomDelegate {
    double now = 0;
    std::optional<double> timeForDriftloom(Driftloom *) override { return now; }
};
} // namespace

TEST(Driftloom, RedisplayShowsMissedCommentsAgainWhenTimeGoesBack) {
    Room room;
    TimeSource source;
    room.renderer.setDelegate(&source);
    room.renderer.setRedisplay(true);
    room.renderer.setRecording(true);
    room.renderer.start();
    room.receive(walkText("replayed", 100, 1.0)); // due at 1.0 on the source's time
    BarrageDescriptor unknown(QStringLiteral("NoSuchSprite"));
    room.receive(unknown);
    source.now = 3.0;
    room.tick(0.1);
    EXPECT_TRUE(room.active().isEmpty());
    ASSERT_EQ(room.renderer.dispatcher()->deadSprites().size(), 1);

    source.now = 0.5;
    room.tick(0.1);
    EXPECT_EQ(room.renderer.dispatcher()->waitingSprites().size(), 1);
    source.now = 1.0;
    room.tick(0.1);
    ASSERT_EQ(room.active().size(), 1);
    EXPECT_NE(room.active()[0]->view(), nullptr);

    // Records keep copies with the delay made absolute, unknown sprite names included.
    const QList<BarrageDescriptor> records = room.renderer.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_DOUBLE_EQ(records[0].params().value("delay").toDouble(), 1.0);
    EXPECT_EQ(records[1].spriteName(), "NoSuchSprite");
}

TEST(Driftloom, ZIndexOrdersTheViews) {
    Room room;
    room.renderer.setZIndex(true);
    room.renderer.start();
    for (int z : {5, 1, 3}) {
        BarrageDescriptor d = walkText(QString::number(z));
        d.params().insert("z_index", z);
        room.receive(d);
        room.tick(0.1);
    }
    QStringList order;
    for (const auto &view : room.renderer.view()->spriteViews())
        for (const auto &sprite : room.active())
            if (sprite->view() == view)
                order << std::dynamic_pointer_cast<BarrageWalkTextSprite>(sprite)->text();
    EXPECT_EQ(order, (QStringList{"1", "3", "5"}));
}

TEST(Driftloom, ReceivingFromAnotherThreadIsQueuedToTheRenderer) {
    Room room;
    room.renderer.start();
    room.clock.advance(1e-6);
    std::thread worker([&] { room.renderer.receive(walkText("from a worker")); });
    worker.join();
    QCoreApplication::sendPostedEvents(&room.renderer);
    room.tick(0.1);
    EXPECT_EQ(room.active().size(), 1);
}

// Whatever numbers a descriptor carries, comments get finite frames and eventually leave.
TEST(Driftloom, HostileParametersNeverYieldBrokenFrames) {
    Room room;
    room.renderer.start();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<QPair<QString, QVariant>> params = {
        {"speed", nan},
        {"speed", inf},
        {"speed", -50},
        {"delay", nan},
        {"delay", -inf},
        {"delay", 1e300},
        {"trackNumber", -1},
        {"trackNumber", 1e12},
        {"fontSize", nan},
        {"fontSize", -5},
        {"fontSize", 1e9},
        {"direction", 0},
        {"direction", 99},
        {"mandatorySize", QSizeF(nan, 5)},
        {"shadowOffset", QSizeF(inf, 0)},
        {"text", QString()},
    };
    for (const auto &[key, value] : params) {
        BarrageDescriptor d = walkText(QStringLiteral("测试"));
        d.params().insert(key, value);
        room.receive(d);
    }
    for (int i = 0; i < 2 || (i < 30 * 60 && !room.active().isEmpty()); ++i) {
        room.tick(1.0 / 60);
        for (const auto &sprite : room.active()) {
            ASSERT_TRUE(std::isfinite(sprite->position().x()) && std::isfinite(sprite->position().y()));
            ASSERT_TRUE(std::isfinite(sprite->size().width()) && std::isfinite(sprite->size().height()));
        }
    }
    EXPECT_TRUE(room.active().isEmpty());
}
