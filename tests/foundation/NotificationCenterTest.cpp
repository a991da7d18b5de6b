/*
 * Checks who receives a posted notification, in which order and on which thread. Every test works
 * on the one default center of the process, so each uses names of its own and ends its observers,
 * by removal or by the death of their context object, before local variables captured by the
 * handlers go away.
 */
#include "platform/foundation/NotificationCenter.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

TEST(NotificationCenter, OrderSenderFilterAndContextLifetime) {
    auto &nc = NotificationCenter::defaultCenter();
    QObject sender, otherSender;
    auto a = std::make_unique<QObject>();
    QObject b;
    QStringList log;
    nc.addObserver(a.get(), "kTest_A",
                   [&](const Notification &n) { log << "a:" + n.userInfo.value("k").toString(); });
    nc.addObserver(
        &b, "kTest_A", [&](const Notification &) { log << "b-from-sender"; }, &sender);
    nc.addObserver(&b, "kTest_B", [&](const Notification &) { log << "b:B"; });

    nc.post("kTest_A", &sender, {{"k", "1"}});
    nc.post("kTest_A", &otherSender, {{"k", "2"}});
    nc.post("kTest_B");
    // The first post reaches both observers in the order they were added. The second comes from
    // another sender, so the one bound to the first sender stays silent.
    EXPECT_EQ(log, (QStringList{"a:1", "b-from-sender", "a:2", "b:B"}));

    log.clear();
    // Destroying the context is enough to end its observation; no removal is called for it.
    a.reset();
    nc.removeObserver(&b, "kTest_B");
    nc.post("kTest_A", &sender);
    nc.post("kTest_B");
    EXPECT_EQ(log, QStringList{"b-from-sender"});
    nc.removeObserver(&b);
    // Zero also shows that the destroyed context left no entry behind.
    EXPECT_EQ(nc.observerCount("kTest_A"), 0);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsSkipped) {
    auto &nc = NotificationCenter::defaultCenter();
    QObject first;
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    // Added first and so called first: it destroys the second context while the same post is still
    // being delivered.
    nc.addObserver(&first, "kTest_C", [&](const Notification &) { second.reset(); });
    nc.addObserver(second.get(), "kTest_C", [&](const Notification &) { ++secondCalls; });
    nc.post("kTest_C");
    EXPECT_EQ(secondCalls, 0);
    nc.removeObserver(&first);
}

TEST(NotificationCenter, PostFromAWorkerArrivesOnTheMainThread) {
    auto &nc = NotificationCenter::defaultCenter();
    QObject ctx;
    bool onMain = false;
    nc.addObserver(&ctx, "kTest_D",
                   [&](const Notification &) { onMain = QThread::currentThread() == qApp->thread(); });
    // The main thread is blocked in join(), so the handler can run there only once the event loop
    // turns below.
    std::thread([&] { nc.post("kTest_D"); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return onMain; }, 2000));
}
