#include "app/router/SingleInstanceChannel.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
QString socketPath() {
    return zorvtest::homePath() + QStringLiteral("/run/zorv.sock");
}
} // namespace

TEST(SingleInstance, ASecondStartHandsItsAddressesToTheFirst) {
    SingleInstanceChannel first(socketPath());
    EXPECT_FALSE(first.sendToRunningInstance({QStringLiteral("vantoktv://open?jump_type=60")}, 200));
    ASSERT_TRUE(first.listen());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the owner's only";

    QSignalSpy addresses(&first, &SingleInstanceChannel::addressReceived);
    QSignalSpy activations(&first, &SingleInstanceChannel::activationRequested);
    SingleInstanceChannel second(socketPath());
    // The second start blocks on its own thread of control; the first answers from its event loop.
    bool sent = false;
    QTimer::singleShot(0, [&] {
        sent = second.sendToRunningInstance(
            {QStringLiteral("vantoktv://open?jump_type=60"), QStringLiteral("vantoktv://x?jump_id=1")}, 2000);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 1; }, 5000));
    EXPECT_TRUE(sent);
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses[0][0].toString(), QStringLiteral("vantoktv://open?jump_type=60"));
    EXPECT_EQ(addresses[1][0].toString(), QStringLiteral("vantoktv://x?jump_id=1"));
}

TEST(SingleInstance, ALeftoverSocketIsReplacedAndFloodsAreCut) {
    {
        // A crashed instance leaves its socket file behind.
        QDir().mkpath(zorvtest::homePath() + QStringLiteral("/run"));
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    QSignalSpy addresses(&channel, &SingleInstanceChannel::addressReceived);

    QLocalSocket peer;
    peer.connectToServer(socketPath());
    ASSERT_TRUE(peer.waitForConnected(2000));
    QByteArray flood;
    for (int i = 0; i < 40; ++i)
        flood += "vantoktv://x?jump_id=" + QByteArray::number(i) + '\n';
    flood += QByteArray(SingleInstanceChannel::kMaxAddressBytes + 10, 'a'); // a line that never ends
    peer.write(flood);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(addresses.size(), SingleInstanceChannel::kMaxAddressesPerConnection);
}
