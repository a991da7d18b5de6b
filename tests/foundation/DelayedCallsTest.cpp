#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

TEST(DelayedCalls, RunInDueOrderOnTheManualClock) {
    ManualClock clock;
    QObject owner;
    QStringList log;
    DelayedCalls::after(&owner, 1.5,
                        [&] { log << QStringLiteral("b@%1").arg(Clock::monotonicSeconds() - 1.0); });
    DelayedCalls::after(&owner, 0.8,
                        [&] { log << QStringLiteral("a@%1").arg(Clock::monotonicSeconds() - 1.0); });
    DelayedCalls::after(&owner, 0.8, [&] { log << QStringLiteral("a2"); }); // same time: scheduling order
    clock.advance(0.7);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(1.0);
    EXPECT_EQ(log, (QStringList{"a@0.8", "a2", "b@1.5"}));
}

TEST(DelayedCalls, CallsScheduledWhileAdvancingRunWhenDueInTheSameAdvance) {
    ManualClock clock;
    QObject owner;
    int fired = 0;
    DelayedCalls::after(&owner, 1, [&] {
        ++fired;
        DelayedCalls::after(&owner, 1, [&] { ++fired; });
    });
    clock.advance(1.9);
    EXPECT_EQ(fired, 1);
    clock.advance(0.1);
    EXPECT_EQ(fired, 2);
}

TEST(DelayedCalls, CancelByNameAllAndOwnerDeath) {
    ManualClock clock;
    auto owner = std::make_unique<QObject>();
    QObject other;
    QStringList log;
    DelayedCalls::after(
        owner.get(), 1, [&] { log << "named"; }, QStringLiteral("refresh"));
    DelayedCalls::after(owner.get(), 1, [&] { log << "plain"; });
    DelayedCalls::after(
        &other, 1, [&] { log << "other"; }, QStringLiteral("refresh"));
    EXPECT_EQ(DelayedCalls::pendingCount(owner.get()), 2);
    DelayedCalls::cancel(owner.get(), QStringLiteral("refresh"));
    EXPECT_EQ(DelayedCalls::pendingCount(owner.get()), 1);
    owner.reset(); // the owner's death cancels what is left
    clock.advance(2);
    EXPECT_EQ(log, QStringList{"other"});

    DelayedCalls::after(&other, 1, [&] { log << "x"; });
    DelayedCalls::after(&other, 2, [&] { log << "y"; });
    DelayedCalls::cancelAll(&other);
    clock.advance(5);
    EXPECT_EQ(log, QStringList{"other"});
}

TEST(DelayedCalls, RealTimeCallRunsOnTheMainThreadAndFromAWorker) {
    QObject owner;
    bool ranOnMain = false;
    std::thread worker([&] {
        DelayedCalls::after(&owner, 0.01, [&] { ranOnMain = QThread::currentThread() == qApp->thread(); });
    });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranOnMain; }, 2000));
}

// A flood of calls (a chat line each) holds one timer of the event loop, whose timer list is searched
// end to end at each start and stop: a timer per call made the cost the square of their number, and
// the main thread of a room under a chat flood took no tap for minutes. They all run, in due order.
TEST(DelayedCalls, AFloodOfRealTimeCallsHoldsOneTimerAndRunsInDueOrder) {
    QObject owner;
    constexpr int kCalls = 20'000;
    std::vector<int> ran;
    ran.reserve(kCalls);
    for (int i = 0; i < kCalls; ++i)
        DelayedCalls::after(&owner, 0.05, [&ran, i] { ran.push_back(i); });
    // A new timer's id is the lowest free one: it lies beyond every timer the calls hold.
    QObject probe;
    const int probeId = probe.startTimer(1000);
    probe.killTimer(probeId);
    EXPECT_LT(probeId, kCalls / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return int(ran.size()) == kCalls; }, 30000)) << ran.size();
    std::vector<int> inOrder(ran.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(ran, inOrder);
}

// A call that schedules another without a delay lets the event loop turn in between.
TEST(DelayedCalls, ACallWithoutDelayRunsAtTheLoopsNextTurn) {
    QObject owner;
    int rounds = 0;
    bool posted = false;
    std::function<void()> again = [&] {
        if (++rounds < 100)
            DelayedCalls::after(&owner, 0, again);
    };
    DelayedCalls::after(&owner, 0, again);
    DelayedCalls::onMain(&owner, [&] { posted = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return rounds == 100; }, 10000)) << rounds;
    EXPECT_TRUE(posted);
}
