/*
 * Checks the local socket through which a second start of the app hands its launch addresses to
 * the one already running. The first instance listens and reports each address by signal, followed
 * by a request to come to the front. The tests play the second start in three ways: as another
 * channel object, as a bare socket that sends too much, and as the real client program. Signals
 * arrive through the event loop, so the waits have to keep it turning.
 */
#include "app/router/SingleInstanceChannel.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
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
    // Before listen there is nobody to take the address, so the result is false and the caller
    // knows that it is the first instance.
    EXPECT_FALSE(first.sendToRunningInstance({QStringLiteral("vantoktv://open?jump_type=60")}, 200));
    EXPECT_FALSE(SingleInstanceChannel::answersAt(socketPath())); // nothing there yet
    ASSERT_TRUE(first.listen());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
    // Octal 077 masks the group and other permission bits; a single one of them left set fails the
    // check.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the owner's only";

    QSignalSpy addresses(&first, &SingleInstanceChannel::addressReceived);
    QSignalSpy activations(&first, &SingleInstanceChannel::activationRequested);
    SingleInstanceChannel second(socketPath());
    // Asking whether it answers tells it nothing (the launch asks so before it shows anything).
    EXPECT_TRUE(second.isAnswering());
    // The second start blocks on its own thread of control; the first answers from its event loop.
    bool sent = false;
    // Queued, not called here, so that sending starts once the wait below is running the event
    // loop.
    QTimer::singleShot(0, [&] {
        sent = second.sendToRunningInstance(
            {QStringLiteral("vantoktv://open?jump_type=60"), QStringLiteral("vantoktv://x?jump_id=1")}, 2000);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 1; }, 5000));
    EXPECT_TRUE(sent);
    // Checked without another wait, so both addresses must have been reported before the
    // activation was.
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses[0][0].toString(), QStringLiteral("vantoktv://open?jump_type=60"));
    EXPECT_EQ(addresses[1][0].toString(), QStringLiteral("vantoktv://x?jump_id=1"));
    // Once the second start's connection is gone, whatever it sent has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.findChildren<QLocalSocket *>().isEmpty(); }, 5000));
    // Two addresses in one connection still ask for a single activation, and the earlier
    // isAnswering probe added none.
    EXPECT_EQ(activations.size(), 1);
}

TEST(SingleInstance, ALeftoverSocketIsReplacedAndFloodsAreCut) {
    {
        // A crashed instance leaves its socket file behind.
        QDir().mkpath(zorvtest::homePath() + QStringLiteral("/run"));
        // An ordinary file is enough to occupy the path. The block closes it but leaves it on
        // disk, where listen has to replace it.
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(SingleInstanceChannel::answersAt(socketPath())); // a file nobody listens on
    SingleInstanceChannel channel(socketPath());
    ASSERT_TRUE(channel.listen());
    EXPECT_TRUE(SingleInstanceChannel::answersAt(socketPath()));
    QSignalSpy addresses(&channel, &SingleInstanceChannel::addressReceived);

    QLocalSocket peer;
    peer.connectToServer(socketPath());
    ASSERT_TRUE(peer.waitForConnected(2000));
    QByteArray flood;
    for (int i = 0; i < 40; ++i)
        flood += "vantoktv://x?jump_id=" + QByteArray::number(i) + '\n';
    // This last line has no newline and is ten bytes over the limit, so it cannot be waited for or
    // accepted.
    flood += QByteArray(SingleInstanceChannel::kMaxAddressBytes + 10, 'a'); // a line that never ends
    peer.write(flood);
    // The peer does not close its own side, so reaching the unconnected state means that the
    // channel cut it off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(addresses.size(), SingleInstanceChannel::kMaxAddressesPerConnection);
}

TEST(SingleInstance, ASecondStartSaysWhatItRefusedAndExitsNonZero) {
    // The client puts its socket under the runtime folder; both sides look in the test's own.
    const QString runtime = zorvtest::homePath() + QStringLiteral("/xdg-run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Changed only while the default path is worked out, then put back. The child process gets the
    // same folder through its own environment below.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QJsonObject services{{"http", 1}};
    // The path is derived from the services, so the child must be given the same object through
    // --services to find this socket.
    SingleInstanceChannel first(SingleInstanceChannel::defaultSocketPath(services));
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
    ASSERT_TRUE(first.listen());
    QSignalSpy addresses(&first, &SingleInstanceChannel::addressReceived);

    // Address 2 has a prefix of 24 characters and 9000 digits, 9024 bytes in all, which is over 8
    // KB (8192).
    QStringList arguments{"--services",
                          QString::fromUtf8(QJsonDocument(services).toJson(QJsonDocument::Compact)),
                          QStringLiteral("vantoktv://open?jump_type=60"),
                          QStringLiteral("vantoktv://open?jump_id=") + QString(9000, u'9')};
    // Makes 18 addresses in total. The limit of 16 counts places on the command line, the refused
    // second one included, so number i stands at place i + 3: 13 is the last to pass, and 14 and
    // 15 are refused.
    for (int i = 0; i < 16; ++i)
        arguments << QStringLiteral("vantoktv://x?jump_id=%1").arg(i);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(ZORV_CLIENT), arguments);
    // Keeps this process's event loop running, because the first instance has to answer the child
    // while it runs; a blocking wait would leave it without a reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    const QString errors = QString::fromUtf8(second.readAllStandardError());
    std::printf("%s", qPrintable(errors));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // The code reports the refusals, even though the remaining addresses are still delivered: 18
    // less one too long and two too many leaves 15.
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(errors.contains(QStringLiteral("launch address 2 is longer than 8 KB (9024 bytes)")));
    EXPECT_TRUE(errors.contains(QStringLiteral("more than 16 launch addresses; refused the 17th")));
    EXPECT_TRUE(errors.contains(QStringLiteral("refused the 18th")));
    // What it could hand on, it did.
    ASSERT_TRUE(QTest::qWaitFor([&] { return addresses.size() == 15; }, 5000));
    EXPECT_EQ(addresses.first().at(0).toString(), QStringLiteral("vantoktv://open?jump_type=60"));
    EXPECT_EQ(addresses.last().at(0).toString(), QStringLiteral("vantoktv://x?jump_id=13"));
}
