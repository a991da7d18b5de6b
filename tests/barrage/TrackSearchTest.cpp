#include "BarrageTestSupport.h"

#include "player/barrage/BarrageSpriteView.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

using namespace barragetest;

namespace {
const QRectF kBounds(0, 0, 375, 200); // 40 tracks of 5 points
}

TEST(WalkTrackSearch, FirstSpriteTakesTrackZeroJustBeyondTheRightEdge) {
    auto s = walker({100, 20});
    activate(s, kBounds, {});
    EXPECT_EQ(s->origin(), QPointF(375, 0));
    EXPECT_EQ(s->destination(), QPointF(-100, 0));
    EXPECT_EQ(s->view()->frame(), QRectF(375, 0, 100, 20));

    auto l2r = walker({100, 20}, 100, 2);
    activate(l2r, QRectF(10, 30, 375, 200), {});
    EXPECT_EQ(l2r->origin(), QPointF(-90, 30));
    EXPECT_EQ(l2r->destination(), QPointF(385, 30));
}

TEST(WalkTrackSearch, BlockedTracksAndTheFastBehindSlowRule) {
    struct Case {
        const char *name;
        double firstSpeed, elapsed, newcomerSpeed, expectedY;
    };
    const Case cases[] = {
        // First sprite has moved 50 of its 100 points: not fully in, its tracks are blocked.
        {"not yet entered", 100, 0.5, 100, 20},
        // Moved 150 > 100, leaves in 3.25 s; the newcomer needs 3.75 s to cross: free.
        {"entered and leaves first", 100, 1.5, 100, 0},
        // Slow one leaves in 6.5 s; a fast newcomer crossing in 2.5 s would catch up.
        {"fast behind slow", 50, 3.0, 150, 20},
        // A newcomer as slow as it (7.5 s to cross) never catches up.
        {"slow behind slow", 50, 3.0, 50, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = walker({100, 20}, c.firstSpeed);
        activate(first, kBounds, {});
        first->updateWithTime(c.elapsed);
        auto newcomer = walker({100, 20}, c.newcomerSpeed);
        activate(newcomer, kBounds, {first}, c.elapsed);
        EXPECT_DOUBLE_EQ(newcomer->origin().y(), c.expectedY);
    }
}

TEST(WalkTrackSearch, AllBlockedFallsBackToFewestOverlapsUpperOnTies) {
    BarrageSpriteList active;
    for (int i = 0; i < 10; ++i) { // fills the 40 tracks, none fully entered
        auto s = walker({100, 20});
        activate(s, kBounds, active);
        EXPECT_DOUBLE_EQ(s->origin().y(), 20.0 * i);
        active.append(s);
    }
    auto tie = walker({100, 20});
    activate(tie, kBounds, active);
    EXPECT_DOUBLE_EQ(tie->origin().y(), 0); // every track has one: the upper one wins
    active.append(tie);
    auto next = walker({100, 20});
    activate(next, kBounds, active);
    EXPECT_DOUBLE_EQ(next->origin().y(), 20); // tracks 0-3 now have two, track 4 one

    // Only tracks where the sprite fits are candidates: a 40-point sprite cannot start
    // on the last tracks even if they had fewer overlaps.
    auto tall = walker({100, 40});
    activate(tall, kBounds, active);
    EXPECT_LE(tall->origin().y() + 40, 200);
}

TEST(WalkTrackSearch, TrackCountsAndDegenerateSizes) {
    struct Case {
        const char *name;
        QRectF bounds;
        uint tracks;
        QSizeF size;
        double expectedY; // of the second sprite, placed below the first
    };
    const Case cases[] = {
        {"0 tracks is one track", kBounds, 0, {100, 11}, 0},   // the only track is blocked: fallback 0
        {"40 tracks", kBounds, 40, {100, 11}, 15},             // 11 points cover tracks 0-2 of 5 points
        {"500 tracks is 160", kBounds, 500, {100, 11}, 11.25}, // 1.25-point tracks, 0-8 covered
        {"taller than the canvas", kBounds, 40, {100, 300}, 0},
        {"zero-height canvas", QRectF(0, 0, 375, 0), 40, {100, 20}, 0},
        {"empty sprite", kBounds, 40, {0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = walker(c.size, 100, 1, c.tracks);
        activate(first, c.bounds, {});
        EXPECT_DOUBLE_EQ(first->origin().y(), c.bounds.y());
        auto second = walker(c.size, 100, 1, c.tracks);
        activate(second, c.bounds, {first});
        EXPECT_DOUBLE_EQ(second->origin().y(), c.expectedY);
        second->updateWithTime(1.0);
        EXPECT_TRUE(std::isfinite(second->position().x()));
        EXPECT_TRUE(std::isfinite(second->position().y()));
    }
}

TEST(WalkTrackSearch, DirectionsNeverBlockEachOtherAndVerticalBandsUseTheWidth) {
    auto l2r = walker({100, 20}, 100, 2);
    activate(l2r, kBounds, {});
    auto r2l = walker({100, 20}, 100, 1);
    activate(r2l, kBounds, {l2r});
    EXPECT_DOUBLE_EQ(r2l->origin().y(), 0);

    // Top to bottom: 40 bands of 375/40 points across; a 30-point-wide sprite needs 4.
    auto down = walker({30, 20}, 100, 3);
    activate(down, kBounds, {l2r, r2l});
    EXPECT_EQ(down->origin(), QPointF(0, -20));
    EXPECT_EQ(down->destination(), QPointF(0, 200));
    auto down2 = walker({30, 20}, 100, 3);
    activate(down2, kBounds, {down});
    EXPECT_DOUBLE_EQ(down2->origin().x(), 4 * 375.0 / 40);

    auto up = walker({30, 20}, 100, 4);
    activate(up, kBounds, {down, down2});
    EXPECT_EQ(up->origin(), QPointF(0, 200));
    EXPECT_EQ(up->destination(), QPointF(0, -20));
}

TEST(WalkSprite, MovesAtItsSpeedAndRetiresOnceOut) {
    auto s = walker({100, 20}, 50);
    activate(s, kBounds, {}, 10.0);
    s->updateWithTime(12.0);
    EXPECT_EQ(s->position(), QPointF(275, 0));
    EXPECT_DOUBLE_EQ(s->estimateActiveTime(), 7.5);
    EXPECT_TRUE(s->isValid());
    s->updateWithTime(19.5); // reaches the destination: still judged on the previous frame
    EXPECT_TRUE(s->isValid());
    s->updateWithTime(19.6);
    EXPECT_FALSE(s->isValid());

    // An unknown direction is placed like bottom-to-top but has no time left at all.
    auto odd = walker({30, 20}, 100, 5);
    activate(odd, kBounds, {});
    EXPECT_EQ(odd->origin(), QPointF(0, 200));
    odd->updateWithTime(0);
    EXPECT_FALSE(odd->isValid());

    // A speed that is no positive number keeps the default, so the comment still leaves.
    auto still = walker({30, 20}, 0);
    EXPECT_DOUBLE_EQ(still->speed(), 30.0);
    still->setValueForKey("speed", -4.0);
    EXPECT_DOUBLE_EQ(still->speed(), 30.0);
}

// Thousands of random arrivals: whenever the search finds a run of free tracks, the comment
// placed there never overlaps, now or later, a comment moving its way that was also placed
// on free tracks.
TEST(WalkTrackSearch, PropertyRunPlacedCommentsNeverOverlap) {
    QRandomGenerator rng(20261213);
    struct Placed {
        std::shared_ptr<BarrageWalkSprite> sprite;
        bool inFreeRun;
        int serial;
    };
    QList<Placed> active;
    double now = 0;
    int inRun = 0, fallback = 0;
    const double t = kBounds.height() / 40;
    for (int serial = 0; serial < 3000; ++serial) {
        now += rng.bounded(0.35);
        QList<Placed> kept;
        for (const Placed &p : active) {
            p.sprite->updateWithTime(now);
            if (p.sprite->isValid())
                kept.append(p);
        }
        active = kept;

        auto s = walker({20 + rng.bounded(180.0), 12 + rng.bounded(14.0)}, 50 + rng.bounded(100.0),
                        1 + rng.bounded(2));
        // Free tracks as the search defines them, from the related sprites' geometry.
        const double crossing = kBounds.width() / s->speed();
        const int span = int(std::ceil(s->mandatorySize().height() / t));
        std::array<bool, 40> freeTrack;
        freeTrack.fill(true);
        BarrageSpriteList related;
        for (const Placed &p : active)
            related.append(p.sprite);
        // The latest-leaving sprite of each track decides.
        for (int i = 0; i < 40; ++i) {
            double latest = 0;
            bool moved = true;
            for (const Placed &p : active) {
                const auto &o = p.sprite;
                const double top = o->origin().y(), bottom = top + o->size().height();
                if (o->direction() != s->direction() || !(top < (i + 1) * t && bottom > i * t))
                    continue;
                if (o->estimateActiveTime() > latest) {
                    latest = o->estimateActiveTime();
                    moved = std::abs(o->position().x() - o->origin().x()) > o->size().width();
                }
            }
            freeTrack[i] = moved && latest <= crossing;
        }
        bool runExists = false;
        for (int k = 0; k + span <= 40 && !runExists; ++k)
            runExists =
                std::all_of(freeTrack.begin() + k, freeTrack.begin() + k + span, [](bool f) { return f; });

        activate(s, kBounds, related, now);
        s->updateWithTime(now);
        if (runExists) {
            const int k = int(std::lround(s->origin().y() / t));
            ASSERT_TRUE(
                std::all_of(freeTrack.begin() + k, freeTrack.begin() + k + span, [](bool f) { return f; }))
                << "placed outside the free tracks at arrival " << serial;
            ++inRun;
        } else {
            ++fallback;
        }
        active.append({s, runExists, serial});

        for (const Placed &a : active) {
            for (const Placed &b : active) {
                if (a.serial >= b.serial || !a.inFreeRun || !b.inFreeRun ||
                    a.sprite->direction() != b.sprite->direction())
                    continue;
                const QRectF overlap = QRectF(a.sprite->position(), a.sprite->size())
                                           .intersected(QRectF(b.sprite->position(), b.sprite->size()))
                                           .intersected(kBounds);
                ASSERT_LT(overlap.width() * overlap.height(), 1e-6)
                    << "arrivals " << a.serial << " and " << b.serial << " overlap at " << now;
            }
        }
    }
    EXPECT_GT(inRun, 2000);
    EXPECT_GT(fallback, 10); // the load is high enough to exercise the fallback too
}

TEST(FloatTrackSearch, StacksFromTopOrBottomAndFallsBackToSoonestFree) {
    auto top1 = floater({100, 20}, 3.0, 1);
    activate(top1, kBounds, {});
    EXPECT_EQ(top1->origin(), QPointF(137.5, 0));
    auto top2 = floater({100, 20}, 3.0, 1);
    activate(top2, kBounds, {top1});
    EXPECT_DOUBLE_EQ(top2->origin().y(), 20);

    auto bottom1 = floater({100, 20}, 3.0, 2);
    activate(bottom1, kBounds, {top1, top2});
    EXPECT_DOUBLE_EQ(bottom1->origin().y(), 180);
    auto bottom2 = floater({100, 20}, 3.0, 2);
    activate(bottom2, kBounds, {top1, top2, bottom1});
    EXPECT_DOUBLE_EQ(bottom2->origin().y(), 160);

    // All tracks blocked: the track whose sprite has the least time left.
    BarrageSpriteList full;
    for (int i = 0; i < 10; ++i) {
        auto s = floater({100, 20}, i == 6 ? 1.0 : 5.0);
        activate(s, kBounds, full);
        full.append(s);
    }
    auto late = floater({100, 20}, 3.0);
    activate(late, kBounds, full);
    EXPECT_DOUBLE_EQ(late->origin().y(), 120);

    // 500 tracks behave as 80: 2.5-point tracks, an 11-point sprite covers five.
    auto a = floater({100, 11}, 3.0, 1, 500);
    activate(a, kBounds, {});
    auto b = floater({100, 11}, 3.0, 1, 500);
    activate(b, kBounds, {a});
    EXPECT_DOUBLE_EQ(b->origin().y(), 12.5);

    auto flat = floater({100, 20}, 3.0);
    activate(flat, QRectF(0, 0, 375, 0), {});
    EXPECT_DOUBLE_EQ(flat->origin().y(), 0);
}

TEST(FloatSprite, FadesInAndOutAndRetiresAfterItsDuration) {
    auto s = floater({100, 20}, 3.0);
    s->setFadeInTime(0.5);
    s->setFadeOutTime(0.5);
    activate(s, kBounds, {}, 10.0);
    struct Tick {
        double at, alpha;
    };
    const Tick ticks[] = {{10.1, 0.2}, {10.25, 0.5}, {11.5, 0.5}, {12.75, 0.5}, {12.9, 0.2}};
    for (const Tick &tick : ticks) {
        s->updateWithTime(tick.at);
        EXPECT_NEAR(s->view()->alpha(), tick.alpha, 1e-9) << tick.at;
        EXPECT_TRUE(s->isValid());
    }
    s->updateWithTime(13.1); // judged on the last remaining time (0.1 s)
    EXPECT_TRUE(s->isValid());
    s->updateWithTime(13.2);
    EXPECT_FALSE(s->isValid());
}
