#include "player/barrage/BarrageDispatcher.h"
#include "player/barrage/BarrageSprite.h"

#include <gtest/gtest.h>

namespace {

struct Recorder final : BarrageDispatcherDelegate {
    double now = 0;
    bool allow = true;
    QList<const BarrageSprite *> activated, deactivated;
    void willActiveSprite(const BarrageSpritePtr &s) override { activated.append(s.get()); }
    void willDeactiveSprite(const BarrageSpritePtr &s) override { deactivated.append(s.get()); }
    bool shouldActiveSprite(const BarrageSpritePtr &) override { return allow; }
    double timeForBarrageDispatcher(const BarrageDispatcher *) override { return now; }
};

BarrageSpritePtr due(double delay) {
    auto s = std::make_shared<BarrageSprite>();
    s->setDelay(delay);
    return s;
}

} // namespace

// One tick from 1.0 to 2.0: which sprites start, which are given up.
TEST(BarrageDispatcher, DispatchWindow) {
    struct Case {
        double delay;
        bool active, waiting, dead;
    };
    const Case cases[] = {
        {1.5, true, false, false}, // due inside the window, 0.5 s late: shown
        {2.0, true, false, false}, // due exactly now
        {1.0, false, false, true}, // due at the previous tick: that tick's business
        {1.4, false, false, true}, // 0.6 s late: never shown late by more than 0.5 s
        {2.5, false, true, false}, // not due yet
    };
    for (bool cache : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "delay " << c.delay << " cache " << cache);
            Recorder r;
            BarrageDispatcher d;
            d.setCacheDeadSprites(cache);
            r.now = 1.0;
            d.setDelegate(&r);
            auto s = due(c.delay);
            d.addSprite(s);
            r.now = 2.0;
            d.dispatchSprites();
            EXPECT_EQ(d.activeSprites().contains(s), c.active);
            EXPECT_EQ(r.activated.contains(s.get()), c.active);
            EXPECT_EQ(d.waitingSprites().contains(s), c.waiting);
            EXPECT_EQ(d.deadSprites().contains(s), c.dead && cache);
        }
    }
}

namespace {
struct OneTickSprite final : BarrageSprite {
    bool validWithTime(double) override { return false; }
};
} // namespace

TEST(BarrageDispatcher, RetiresRefusesAndRevivesWhenTimeGoesBack) {
    Recorder r;
    BarrageDispatcher d;
    d.setCacheDeadSprites(true);
    d.setDelegate(&r);

    auto refused = due(0.5);
    d.addSprite(refused);
    r.allow = false;
    r.now = 0.5;
    d.dispatchSprites();
    EXPECT_TRUE(d.waitingSprites().isEmpty());
    EXPECT_TRUE(d.deadSprites().isEmpty()); // refused is dropped, even when caching
    r.allow = true;

    auto shown = std::make_shared<OneTickSprite>();
    shown->setDelay(0.9);
    d.addSprite(shown);
    r.now = 0.9;
    d.dispatchSprites();
    ASSERT_EQ(d.activeSprites(), BarrageSpriteList{shown});
    shown->updateWithTime(0.9); // finished

    auto exact = due(1.2), later = due(1.5);
    d.addSprite(exact);
    d.addSprite(later);
    r.now = 2.5; // both missed by more than 0.5 s; the finished one retires
    d.dispatchSprites();
    EXPECT_EQ(r.deactivated, QList<const BarrageSprite *>{shown.get()});
    EXPECT_EQ(d.deadSprites(), (BarrageSpriteList{shown, exact, later}));

    r.now = 1.2;
    d.dispatchSprites();
    EXPECT_EQ(d.deadSprites(), BarrageSpriteList{shown});    // due before 1.2: stays dead
    EXPECT_EQ(d.activeSprites(), BarrageSpriteList{exact});  // due exactly now: shown again
    EXPECT_EQ(d.waitingSprites(), BarrageSpriteList{later}); // due later: waits again
    r.now = 1.5;
    d.dispatchSprites();
    EXPECT_EQ(d.activeSprites(), (BarrageSpriteList{exact, later}));

    d.deactiveAllSprites();
    EXPECT_TRUE(d.activeSprites().isEmpty());
    EXPECT_EQ(d.deadSprites().size(), 3);
    EXPECT_EQ(r.deactivated.size(), 3);
}
