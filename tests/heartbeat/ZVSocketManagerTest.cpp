#include "HeartbeatPeer.h"

#include "app/LaunchOptions.h"
#include "app/net/IdsFeedItem.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkReachability.h"
#include "player/heartbeat/ZVSocketManager.h"
#include "player/heartbeat/ZorvheartPacket.h"
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray replyPacket(const QByteArray &body) {
    return zorvheart::request(0, body);
}

std::shared_ptr<IdsFeedItem> room(const QString &jumpId) {
    auto item = std::make_shared<IdsFeedItem>();
    item->setJump_id(jumpId);
    return item;
}

QByteArray identity() {
    return R"({"dev_id":"dev-7","room_id":"10001"})";
}

// One heartbeat client pointed at a test peer, on the manual clock, with the network up.
class HeartbeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefaultsStore::standard().setValue(ZVSocketManager::kHostKey, QStringLiteral("127.0.0.1"));
        DefaultsStore::standard().setValue(ZVSocketManager::kPortKey, int(peer.port()));
        manager = std::make_unique<ZVSocketManager>();
        manager->setDeviceIdentifierProvider([] { return QStringLiteral("dev-7"); });
    }

    void start() {
        manager->startZorvheart(room(QStringLiteral("10001")),
                                [this](const ZVZorvHeartModel &m) { replies.append(m.cnt); });
    }
    bool waitForBytes(int n) {
        return QTest::qWaitFor([&] { return peer.connections() > 0 && peer.received().size() >= n; }, 5000);
    }
    // Starts and waits for the identifying request, then forgets it.
    void startBeating() {
        start();
        ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
        peer.clearReceived();
    }
    // The host closes the latest connection and the client has seen it.
    void closeLatestAndWait() {
        peer.closeLatest();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->isConnected(); }, 5000));
    }
    void closeAndExpectReconnectAfter(double spacing) {
        SCOPED_TRACE(spacing);
        const int before = peer.connections();
        closeLatestAndWait();
        EXPECT_TRUE(manager->isReconnectPending());
        clock.advance(spacing - 0.1);
        QTest::qWait(20);
        EXPECT_EQ(peer.connections(), before);
        clock.advance(0.1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.connections() == before + 1; }, 5000));
        ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
        EXPECT_EQ(peer.received().left(3), QByteArray::fromHex("010001")) << "identifies itself again";
    }
    // Advances one interval and returns the request that left.
    QByteArray nextRequest(int expectedBytes = 5) {
        peer.clearReceived();
        clock.advance(ZVSocketManager::kZorvheartInterval);
        EXPECT_TRUE(waitForBytes(expectedBytes));
        return peer.received();
    }

    ScopedNetworkStatus network{NetworkStatus::ViaWiFi};
    ManualClock clock;
    HeartbeatPeer peer;
    std::unique_ptr<ZVSocketManager> manager;
    QList<qint64> replies;
};

} // namespace

TEST_F(HeartbeatTest, RequestsLeaveEveryThreeSecondsWithTheIdentityFirst) {
    start();
    ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
    EXPECT_EQ(peer.received(), QByteArray::fromHex("0100010024") + identity());
    EXPECT_EQ(identity().size(), 0x24);

    peer.clearReceived();
    clock.advance(2.9);
    QTest::qWait(20); // nothing is due: give a stray write the chance to show up
    EXPECT_TRUE(peer.received().isEmpty());
    clock.advance(0.1);
    ASSERT_TRUE(waitForBytes(5));
    EXPECT_EQ(peer.received(), QByteArray::fromHex("0100020000"));
    EXPECT_EQ(nextRequest(), QByteArray::fromHex("0100030000"));
}

TEST_F(HeartbeatTest, TheCounterWrapsToZeroAndThenIdentifiesAgain) {
    startBeating();
    manager->setZorvheartCount(65534);
    EXPECT_EQ(nextRequest(), QByteArray::fromHex("01ffff0000"));
    EXPECT_EQ(nextRequest(), QByteArray::fromHex("0100000000"));
    EXPECT_EQ(nextRequest(5 + int(identity().size())), QByteArray::fromHex("0100010024") + identity());
}

TEST_F(HeartbeatTest, RepliesAreReadByLengthAndOnlyJsonObjectsReachTheBlock) {
    startBeating();
    // Split across writes, an empty reply, a garbled body and a reply without the count.
    const QByteArray first = replyPacket(R"({"cnt":12345,"pv":7})");
    peer.send(first.left(3));
    QTest::qWait(10);
    peer.send(first.mid(3) + replyPacket({}) + replyPacket("<html>") + replyPacket(R"({"pv":1})") +
              replyPacket("[5]") + replyPacket(R"({"cnt":"8"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 3; }, 5000));
    EXPECT_EQ(replies, (QList<qint64>{12345, 0, 8}));
    EXPECT_TRUE(manager->isConnected());
}

TEST_F(HeartbeatTest, AnOverLongReplyClosesTheConnectionAndANewOneIdentifiesAgain) {
    startBeating();
    peer.send(QByteArray::fromHex("0100011001") + QByteArray(100, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.disconnects() == 1; }, 5000));
    EXPECT_FALSE(manager->isConnected());
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_TRUE(manager->zorvheartActive());
    // A new connection, after the first wait, identifies itself again.
    clock.advance(connection_rhythms::of(Connection::Heartbeat).spacing(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.connections() == 2; }, 5000));
    ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
}

// A connection the host closes comes back in the heartbeat's rhythm: growing spacing while no
// reply came in between, and also when the host answered but closed again before the connection
// held; the first spacing again once it held; at once when the network returns. Ending the
// heartbeat drops the pending try.
TEST_F(HeartbeatTest, AClosedConnectionComesBackWithGrowingSpacingAndAtOnceWithTheNetwork) {
    const ConnectionRhythm &rhythm = connection_rhythms::of(Connection::Heartbeat);
    startBeating();
    // A reachability report while beating changes nothing.
    HostReachability other;
    NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, &other);
    EXPECT_EQ(nextRequest(), QByteArray::fromHex("0100020000"));
    EXPECT_EQ(peer.connections(), 1);

    for (const int attempt : {1, 2, 3})
        closeAndExpectReconnectAfter(rhythm.spacing(attempt));
    peer.send(replyPacket(R"({"cnt":3})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 1; }, 5000));
    closeAndExpectReconnectAfter(rhythm.spacing(4)); // answered, but gone before it held
    peer.send(replyPacket(R"({"cnt":4})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 2; }, 5000));
    clock.advance(rhythm.heldSeconds);
    closeAndExpectReconnectAfter(rhythm.spacing(1));
    EXPECT_EQ(nextRequest(), QByteArray::fromHex("0100020000"));

    // Without a network nothing is tried; its return connects at once.
    network.set(NetworkStatus::NotReachable);
    closeLatestAndWait();
    clock.advance(30);
    QTest::qWait(20);
    EXPECT_EQ(peer.connections(), 6);
    network.set(NetworkStatus::ViaCellular);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.connections() == 7; }, 5000));
    ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
    EXPECT_EQ(peer.received(), QByteArray::fromHex("0100010024") + identity());

    closeLatestAndWait();
    manager->endZorvheart();
    EXPECT_FALSE(manager->isReconnectPending());
    clock.advance(30);
    QTest::qWait(20);
    EXPECT_EQ(peer.connections(), 7);
}

TEST_F(HeartbeatTest, StartingWithoutNetworkConnectsWhenItReturns) {
    network.set(NetworkStatus::NotReachable);
    start();
    QCoreApplication::processEvents();
    EXPECT_EQ(peer.connections(), 0);
    network.set(NetworkStatus::ViaWiFi);
    ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
    EXPECT_EQ(peer.connections(), 1) << "one connection, once the network came";
    EXPECT_EQ(peer.received().left(3), QByteArray::fromHex("010001"));
}

TEST_F(HeartbeatTest, EndingDropsTheReplyInFlightAndStopsTheRequests) {
    startBeating();
    peer.send(replyPacket(R"({"cnt":1})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 1; }, 5000));

    peer.send(replyPacket(R"({"cnt":2})")); // on its way when the heartbeat ends
    manager->endZorvheart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.disconnects() == 1; }, 5000));
    peer.clearReceived();
    clock.advance(9);
    QTest::qWait(20);
    EXPECT_EQ(replies, QList<qint64>{1});
    EXPECT_TRUE(peer.received().isEmpty());
    EXPECT_FALSE(manager->zorvheartActive());

    // A new start is a new connection that identifies itself again.
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.connections() == 2; }, 5000));
    ASSERT_TRUE(waitForBytes(5 + int(identity().size())));
}

TEST_F(HeartbeatTest, ASilentPeerLeavesOneReadOpenNotOnePerRequest) {
    startBeating();
    // The replies the peer never sends leave nothing behind; the client keeps one read open.
    for (int i = 0; i < 50; ++i)
        clock.advance(ZVSocketManager::kZorvheartInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.received().size() == 50 * 5; }, 5000));
    peer.send(replyPacket(R"({"cnt":9})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 1; }, 5000));
    EXPECT_EQ(replies, QList<qint64>{9});
}

TEST(HeartbeatSandbox, TheStandInHostAnswersWithTheRoomsAudience) {
    ScopedNetworkStatus network(NetworkStatus::ViaWiFi);
    SandboxServer server;
    ASSERT_TRUE(server.start());
    ASSERT_GT(server.port(QStringLiteral("heartbeat")), 0);
    EXPECT_EQ(server.portsJson().value("heartbeat").toInt(), server.port(QStringLiteral("heartbeat")));
    DefaultsStore::standard().setValue(ZVSocketManager::kHostKey, QStringLiteral("127.0.0.1"));
    DefaultsStore::standard().setValue(ZVSocketManager::kPortKey,
                                       int(server.port(QStringLiteral("heartbeat"))));

    ZVSocketManager manager;
    QStringList labels;
    manager.startZorvheart(room(QStringLiteral("10002")),
                           [&](const ZVZorvHeartModel &m) { labels << audienceCountText(m.cnt); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !labels.isEmpty(); }, 5000));
    EXPECT_EQ(labels.first(), QString::fromUtf8("1.2万")); // 12450 online plus this viewer

    // A first request without a device id, or one that does not identify itself, is refused.
    for (const QByteArray &first : {zorvheart::request(1, R"({"room_id":"10002"})"), zorvheart::request(2)}) {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, server.port(QStringLiteral("heartbeat")));
        ASSERT_TRUE(raw.waitForConnected(5000));
        raw.write(first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(raw.bytesAvailable(), 0);
    }
}

TEST(HeartbeatSettings, TheStandInPortWinsOverTheStoredHostWhichWinsOverTheDefault) {
    EXPECT_EQ(ZVSocketManager::heartbeatHost(), ZVSocketManager::kDefaultHost);
    EXPECT_EQ(ZVSocketManager::heartbeatPort(), 80);
    DefaultsStore::standard().setValue(ZVSocketManager::kHostKey, QStringLiteral("hb.example.test"));
    DefaultsStore::standard().setValue(ZVSocketManager::kPortKey, 7000);
    EXPECT_EQ(ZVSocketManager::heartbeatHost(), "hb.example.test");
    EXPECT_EQ(ZVSocketManager::heartbeatPort(), 7000);
    DefaultsStore::standard().setValue(ZVSocketManager::kPortKey, 70000); // not a port
    EXPECT_EQ(ZVSocketManager::heartbeatPort(), 80);

    ASSERT_TRUE(LaunchOptions::current().parse({"zorv", "--services", R"({"http":1,"heartbeat":4321})"}));
    EXPECT_EQ(ZVSocketManager::heartbeatHost(), "127.0.0.1");
    EXPECT_EQ(ZVSocketManager::heartbeatPort(), 4321);
    ASSERT_TRUE(LaunchOptions::current().parse({"zorv"}));
}
