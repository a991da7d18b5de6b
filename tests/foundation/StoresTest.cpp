#include "TempHome.h"

#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {
bool ownerOnly(const QString &path) {
    return QFileInfo(path).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
}
} // namespace

TEST(DefaultsStore, TypedReadsFallBackForAbsentKeysAndPersistOwnerOnly) {
    auto &store = DefaultsStore::standard();
    EXPECT_TRUE(store.filePath().startsWith(zorvtest::homePath()));
    EXPECT_TRUE(store.boolValue("kMissing", true));
    EXPECT_EQ(store.integerValue("kMissing", 259), 259);
    store.setValue("kBool", false);
    store.setValue("kInt", qint64(9007199254740993)); // beyond double precision
    store.setValue("kText", QStringLiteral("直播"));
    ASSERT_TRUE(store.sync());
    EXPECT_TRUE(ownerOnly(store.filePath()));

    DefaultsStore reopened(store.filePath());
    EXPECT_FALSE(reopened.boolValue("kBool", true));
    EXPECT_EQ(reopened.integerValue("kInt"), qint64(9007199254740993));
    EXPECT_EQ(reopened.stringValue("kText"), QStringLiteral("直播"));
}

TEST(SecretStore, WritesAtomicallyOwnerOnlyAndSurvivesADamagedFile) {
    auto &secrets = SecretStore::standard();
    ASSERT_TRUE(secrets.setValue("token", "s3cr3t\x01\xff"));
    EXPECT_TRUE(ownerOnly(secrets.filePath()));
    SecretStore reopened(secrets.filePath());
    EXPECT_EQ(reopened.value("token"), QByteArray("s3cr3t\x01\xff"));
    // No temporary files are left beside it.
    const QStringList leftovers = QFileInfo(secrets.filePath()).dir().entryList({"*.tmp-*"});
    EXPECT_TRUE(leftovers.isEmpty());

    QFile f(secrets.filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\"token\": 12, \"x\": \"%%%\", broken");
    f.close();
    SecretStore damaged(secrets.filePath());
    EXPECT_FALSE(damaged.contains("token"));
    EXPECT_TRUE(damaged.setValue("token", "new"));
    EXPECT_EQ(SecretStore(secrets.filePath()).value("token"), QByteArray("new"));
}

TEST(SerialQueue, RunsJobsInOrderOnOneThreadAndDrainsOnDestruction) {
    std::vector<int> order;
    std::atomic<int> threads{0};
    std::thread::id seen;
    {
        SerialQueue q("test-queue");
        for (int i = 0; i < 100; ++i)
            q.async([&, i] {
                if (seen != std::this_thread::get_id()) {
                    seen = std::this_thread::get_id();
                    ++threads;
                }
                order.push_back(i);
            });
        int atSync = -1;
        q.sync([&] { atSync = int(order.size()); });
        EXPECT_EQ(atSync, 100);
        for (int i = 100; i < 200; ++i)
            q.async([&, i] { order.push_back(i); });
    } // destructor finishes queued jobs
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads.load(), 1);
}
