#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
