// Temporary files that a killed write left beside the secret store and the purchase store are
// removed at start, as the settings store's are; a temporary that may still be written is kept.
#include "AppSvcTestSupport.h"

#include "platform/foundation/FileUtil.h"
#include "platform/store/PaymentQueue.h"
#include "sandbox/SandboxRequestLog.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace appsvctest;

namespace {

// A file left `ageSeconds` ago.
void leave(const QString &path, qint64 ageSeconds) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"secret\":\"left behind\"}");
    f.flush(); // written now, so that the time set next stays
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

} // namespace

TEST(StaleTemporaries, ThePurchaseStoreRemovesWhatAKilledWriteLeft) {
    QTemporaryDir dir;
    const QString stale1 = dir.path() + "/transactions.json" + FileUtil::kTemporarySuffix + "Ab12Cd";
    const QString stale2 = dir.path() + "/receipt.json" + FileUtil::kTemporarySuffix + "xY34zW";
    const QString fresh = dir.path() + "/receipt.json" + FileUtil::kTemporarySuffix + "nowNow";
    const QString other = dir.path() + "/notes.json" + FileUtil::kTemporarySuffix + "Ab12Cd";
    leave(stale1, 120);
    leave(stale2, 120);
    leave(fresh, 0);
    leave(other, 120);
    store::PaymentQueue queue(dir.path());
    EXPECT_FALSE(QFile::exists(stale1));
    EXPECT_FALSE(QFile::exists(stale2));
    EXPECT_TRUE(QFile::exists(fresh)); // another writer may still be at it
    EXPECT_TRUE(QFile::exists(other)); // not the store's
}

TEST(StaleTemporaries, ALoggedOutStartOfTheClientRemovesTheSecretStoresLeftovers) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir home;
    const QString config = home.path() + "/config";
    const QString stale = config + "/zorv/zorv/secrets.json" + FileUtil::kTemporarySuffix + "Ab12Cd";
    leave(stale, 120);
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    client.setProcessEnvironment(env);
    const quint16 port = quint16(QUrl(server.baseUrl()).port());
    client.start(QStringLiteral(ZORV_CLIENT_PROGRAM),
                 {"--services", QStringLiteral("{\"http\":%1}").arg(port)});
    ASSERT_TRUE(client.waitForStarted(10000));
    // Started once it has asked the service anything (the version check comes first).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestLog().entries().isEmpty(); }, 30000))
        << client.readAllStandardError().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(stale); }, 10000));
    client.terminate();
    if (!client.waitForFinished(10000)) {
        client.kill();
        client.waitForFinished(5000);
    }
}
