/*
 * Drives a scripted network status and checks how two observers report it: a `HostReachability`
 * probe, which also posts notifications, and the shared `ReachabilityMonitor`. The monitor is one
 * object for the whole process, so the test that uses it stops it first and last.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkReachability.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(Reachability, EachFormNumbersTheOneStatusItsOwnWay) {
    struct Case {
        NetworkStatus status;
        // The two agree on 0 but swap the others: Wi-Fi is 1 for the probe and 2 for the monitor.
        int probe, monitor;
    } cases[] = {{NetworkStatus::NotReachable, 0, 0},
                 {NetworkStatus::ViaWiFi, 1, 2},
                 {NetworkStatus::ViaCellular, 2, 1}};
    HostReachability probe(QStringLiteral("example.invalid"));
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedMonitor();
    ScopedNetworkStatus network(NetworkStatus::ViaWiFi);
    monitor.stopMonitoring();
    EXPECT_EQ(monitor.networkReachabilityStatus(), ReachabilityMonitor::Unknown);
    monitor.startMonitoring();
    for (const Case &c : cases) {
        network.set(c.status);
        EXPECT_EQ(probe.currentReachabilityStatus(), c.probe);
        EXPECT_EQ(monitor.networkReachabilityStatus(), c.monitor);
    }
    network.set(NetworkStatus::ViaCellular);
    EXPECT_TRUE(monitor.isReachableViaWWAN());
    EXPECT_TRUE(monitor.isReachable());
    monitor.stopMonitoring();
}

TEST(Reachability, AProbePostsAFirstReportAndThenOnePerChange) {
    ScopedNetworkStatus network(NetworkStatus::ViaWiFi);
    QObject observer;
    QList<QPair<const QObject *, int>> posts;
    HostReachability probe;
    HostReachability silent; // never started: never posts
    NotificationCenter::defaultCenter().addObserver(
        &observer, kNetworkReachabilityChangedNotification, [&](const Notification &n) {
            // The status is read as the post arrives, so each entry keeps the value of its moment;
            // -1 would mark a sender of another type.
            auto *sender = dynamic_cast<HostReachability *>(n.object.data());
            posts.append({n.object.data(), sender ? sender->currentReachabilityStatus() : -1});
        });
    probe.startNotifier();
    EXPECT_TRUE(posts.isEmpty()); // the first report comes from the event loop, not from inside start
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts.size() == 1; }, 2000));
    EXPECT_EQ(posts.first(), qMakePair(static_cast<const QObject *>(&probe), 1));

    network.set(NetworkStatus::ViaWiFi); // no change, no report
    network.set(NetworkStatus::NotReachable);
    network.set(NetworkStatus::ViaCellular);
    probe.stopNotifier();
    // A real change, but after the stop, so it must add no fourth entry; the short wait gives a
    // stray post time to show up.
    network.set(NetworkStatus::ViaWiFi);
    QTest::qWait(10);
    EXPECT_EQ(posts, (QList<QPair<const QObject *, int>>{{&probe, 1}, {&probe, 0}, {&probe, 2}}));
}
