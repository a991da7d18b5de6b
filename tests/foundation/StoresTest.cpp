/*
 * Checks the stores that keep settings and secrets on disk, the closing of a folder tree to other
 * users, and the serial job queue. The store tests work on real files and mostly open a second
 * store on the same path, since only that shows what reached the disk rather than what the first
 * object remembers. Writers that compete are played by a worker thread, by a lock file left in the
 * way, and by a child process running this same program until it is killed.
 */
#include "FileModes.h"
#include "TempHome.h"

#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/SerialQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Compares for equality, so any group, other or execute bit fails. Qt reports the rights of the
// current user beside those of the owner, which is why both pairs are listed for a file of our
// own.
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
    // This is 2^53 + 1. Passed through a double it would come back as 9007199254740992.
    store.setValue("kInt", qint64(9007199254740993)); // beyond double precision
    store.setValue("kText", QStringLiteral("直播"));
    ASSERT_TRUE(store.sync());
    EXPECT_TRUE(ownerOnly(store.filePath()));

    DefaultsStore reopened(store.filePath());
    EXPECT_FALSE(reopened.boolValue("kBool", true));
    EXPECT_EQ(reopened.integerValue("kInt"), qint64(9007199254740993));
    EXPECT_EQ(reopened.stringValue("kText"), QStringLiteral("直播"));

    // Another store on the same file (another process) keeps the keys it did not change.
    reopened.setValue("kOther", 7);
    reopened.remove("kBool");
    ASSERT_TRUE(reopened.sync());
    // This store has not seen what the other one wrote. Its save may write only its own change:
    // kOther has to survive, and kBool, which it once set itself, must not come back.
    store.setValue("kText", QStringLiteral("回放"));
    ASSERT_TRUE(store.sync());
    DefaultsStore third(store.filePath());
    EXPECT_EQ(third.integerValue("kOther"), 7);
    EXPECT_FALSE(third.contains("kBool"));
    EXPECT_EQ(third.stringValue("kText"), QStringLiteral("回放"));
}

// Saves one after another rarely change the file's size and often not its modification time (the
// file system's clock moves in ticks); each must still be read back, not an earlier one remembered.
TEST(DefaultsStore, EverySaveIsReadBackEvenAtTheSameSizeAndTime) {
    const QString path = zorvtest::homePath() + QStringLiteral("/same-size.ini");
    DefaultsStore writer(path);
    for (int round = 0; round < 50; ++round) {
        // Both texts have the same length, so the file keeps its size, and they alternate, so a
        // remembered earlier save shows up as the wrong text.
        const QString text = round % 2 ? QStringLiteral("回放") : QStringLiteral("直播");
        writer.setValue("kText", text);
        ASSERT_TRUE(writer.sync());
        ASSERT_EQ(DefaultsStore(path).stringValue("kText"), text) << "round " << round;
    }
}

// Syncs on a worker write the file while values go on changing on this thread (set, set again,
// groups removed and filled again): whatever changed while a sync wrote stays pending, and at the
// end the store and the file both hold what the last changes say, nothing lost or come back.
TEST(DefaultsStore, ChangesMadeWhileASyncWritesAreKeptForTheNext) {
    const QString path = zorvtest::homePath() + QStringLiteral("/while-writing.ini");
    DefaultsStore store(path);
    std::atomic<bool> done{false};
    std::atomic<int> syncs{0};
    std::thread writer([&] {
        while (!done) {
            store.sync();
            ++syncs;
        }
    });
    const QStringList keys{"a", "b", "g/a", "g/b", "g/h/c"};
    // These name single keys as well as groups: "g" takes g/a, g/b and g/h/c with it, while "g/b"
    // takes one key.
    const QStringList removable{"a", "g", "g/h", "g/b"};
    QMap<QString, QVariant> model;
    // A fixed seed gives the same sequence of changes in each run; only how they fall between the
    // syncs varies.
    QRandomGenerator random(7);
    // Goes on until there were both 3000 changes and 300 syncs, so a slow disk cannot leave the
    // two hardly overlapping.
    for (int i = 0; i < 3000 || syncs < 300; ++i) {
        if (random.bounded(4) == 0) {
            const QString group = removable.at(random.bounded(removable.size()));
            store.remove(group);
            // Follows the store's removal of a key or a whole group. The slash matters: "g/h"
            // takes g/h/c but would leave a key such as g/hx alone.
            model.removeIf([&](const auto &it) {
                return it.key() == group || it.key().startsWith(group + QLatin1Char('/'));
            });
        } else {
            const QString key = keys.at(random.bounded(keys.size()));
            const int value = random.bounded(3); // often set again to what it was
            store.setValue(key, value);
            model.insert(key, value);
        }
        // A short pause now and then lets syncs start and end at different points of the changes.
        if (i % 10 == 0)
            QThread::usleep(20);
    }
    done = true;
    writer.join();
    // Only after the worker has ended: this writes whatever changed during its last sync, so the
    // file can be compared with the model.
    ASSERT_TRUE(store.sync());
    const auto asMap = [](const DefaultsStore &s) {
        QMap<QString, QVariant> values;
        for (const QString &key : s.keys())
            values.insert(key, s.integerValue(key));
        return values;
    };
    EXPECT_EQ(asMap(store), model);
    EXPECT_EQ(asMap(DefaultsStore(path)), model);
}

// A lock file left by a process killed between creating and writing it (empty), or one from
// another machine, used to hold every save up until the lock's stale time (30 s).
TEST(DefaultsStore, ALockLeftBehindNeverHoldsASaveUp) {
    const QString path = DefaultsStore::defaultFilePath();
    const QString lockPath = path + QStringLiteral(".lock");
    struct Case {
        const char *name;
        QByteArray lockContent; // null: a live lock taken by this process
    };
    for (const Case &c :
         {Case{"empty", QByteArray("")}, Case{"foreign", QByteArray("4242\nzorv\nanother-host\n")},
          Case{"live", QByteArray()}}) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, so each one starts from its own lock file only.
        QFile::remove(lockPath);
        // Declared inside the loop, so the live lock is held through the sync and the reading
        // back, and let go before the next case.
        std::unique_ptr<QLockFile> live;
        // An array made from "" is empty but not null, so the first case still writes a file.
        // isEmpty() here would turn it into the live case.
        if (c.lockContent.isNull()) {
            live = std::make_unique<QLockFile>(lockPath);
            ASSERT_TRUE(live->tryLock(0));
        } else {
            QFile lock(lockPath);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(c.lockContent);
        }
        DefaultsStore store(path);
        store.setValue("kCase", QString::fromLatin1(c.name));
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(store.sync());
        const qint64 elapsed_ms = clock.elapsed();
        std::printf("sync with the %s lock file: %lld ms\n", c.name, static_cast<long long>(elapsed_ms));
        // 10 seconds leaves room for a slow machine and still lies well below the 30 of the lock's
        // stale time.
        EXPECT_LT(elapsed_ms, 10000) << "the save waited for the lock";
        EXPECT_EQ(DefaultsStore(path).stringValue("kCase"), QString::fromLatin1(c.name));
    }
}

// A leftover goes only if both its name and its age fit. One kept file has a fitting name but is
// young; the other kept ones are an hour old, but their names are not those of a temporary file of
// these stores.
TEST(Stores, TemporaryFilesAKilledWriteLeftGoAtStart) {
    const QString dir = QFileInfo(DefaultsStore::defaultFilePath()).absolutePath();
    QDir().mkpath(dir);
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
    // A failed ASSERT leaves only this lambda, not the test; the failure is still recorded.
    const auto make = [&](const QString &name, bool stale) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"token\":\"c2VjcmV0\"}");
        f.flush(); // before the time is set: a later write would move it
        if (stale) {
            ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
    };
    const QStringList stale{"secrets.json.tmp-a1B2c3", "defaults.ini.tmp-Zz9yY8",
                            "defaults.ini.tmp-Zz9yY8.lock", "defaults.ini.Ab12Cd"};
    const QStringList kept{"secrets.json.tmp-young1", "defaults.ini.lock", "defaults.ini.bak",
                           "other.tmp-a1B2c3", "secrets.json"};
    for (const QString &name : stale)
        make(name, true);
    for (const QString &name : kept)
        make(name, name != QLatin1String("secrets.json.tmp-young1"));

    // Opening the stores is what clears the folder: the files are looked for right after, with no
    // save in between.
    DefaultsStore store(dir + QStringLiteral("/defaults.ini"));
    SecretStore secrets(dir + QStringLiteral("/secrets.json"));
    for (const QString &name : stale)
        EXPECT_FALSE(QFile::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
}

// Closing only takes rights away: 0644 and 0666 become 0600, while 0400 stays as it is and gains
// no write bit. Changing the mode through a link would change its target, so the folder and file
// outside are checked to have kept theirs.
TEST(Stores, AnOpenFolderTreeIsClosedButWhatLinksPointAtIsLeftAlone) {
    using zorvtest::fileMode;
    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/cache");
    const QString outside = scratch.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/data/3")));
    ASSERT_TRUE(QDir().mkpath(outside));
    const auto make = [](const QString &path, int mode) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_TRUE(zorvtest::setFileMode(path, mode));
    };
    make(root + QStringLiteral("/data/3/open"), 0644);
    make(root + QStringLiteral("/.hidden"), 0666);
    make(root + QStringLiteral("/readonly"), 0400);
    make(outside + QStringLiteral("/target"), 0644);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target"), root + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/dirlink")));
    // Set explicitly, because the modes mkpath() gives depend on the umask of whoever runs the
    // tests.
    for (const QString &dir :
         {root, root + QStringLiteral("/data"), root + QStringLiteral("/data/3"), outside})
        ASSERT_TRUE(zorvtest::setFileMode(dir, 0755));

    EXPECT_TRUE(FileUtil::makeTreeOwnerOnly(root));
    struct Case {
        QString path;
        int mode;
    };
    for (const Case &c :
         {Case{root, 0700}, Case{root + "/data", 0700}, Case{root + "/data/3", 0700},
          Case{root + "/data/3/open", 0600}, Case{root + "/.hidden", 0600}, Case{root + "/readonly", 0400},
          Case{outside, 0755}, Case{outside + "/target", 0644}})
        EXPECT_EQ(fileMode(c.path), c.mode) << c.path.toStdString();
    // A folder that does not exist counts as success, as there is nothing to close.
    EXPECT_TRUE(FileUtil::makeTreeOwnerOnly(scratch.path() + QStringLiteral("/not-there")));
}

// Run by the next test in a child process, which it kills at random moments.
TEST(StoreWriter, DISABLED_WritesUntilKilled) {
    const QString dir = qEnvironmentVariable("ZORV_STORE_WRITER_DIR");
    // Without the variable the test stops here, so running it by hand writes nothing.
    ASSERT_FALSE(dir.isEmpty());
    DefaultsStore store(dir + QStringLiteral("/defaults.ini"));
    SecretStore secrets(dir + QStringLiteral("/secrets.json"));
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < 20000; ++round) { // never outlives a parent that died
        // The round and a payload made from it go out in one sync, so a reader can tell whether
        // they belong together: round 27 gives 27 % 26 = 1, a payload of "b".
        store.setValue("round", round);
        store.setValue("payload", QByteArray(2048, char('a' + round % 26)));
        store.sync();
        // The secret store has no separate sync: each setValue() is a write of its own, to a
        // second file.
        secrets.setValue("token", QByteArray(512, char('a' + round % 26)));
    }
}

TEST(Stores, AKillAtAnyMomentLeavesBothStoresReadable) {
    // A folder of its own keeps the killed child away from the default files the other tests use.
    const QString dir = zorvtest::homePath() + QStringLiteral("/killed");
    QDir().mkpath(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORV_STORE_WRITER_DIR", dir);
    int roundsWithData = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.setProcessEnvironment(env);
        // Starts this very program again, limited to the writer test, which is disabled and so
        // needs the extra flag to run.
        writer.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=StoreWriter.DISABLED_WritesUntilKilled"});
        ASSERT_TRUE(writer.waitForStarted());
        // The child writes the secrets after its first sync of the defaults, so this file marks
        // that both were reached. From the second round on it exists already, and the kill may
        // come before the new child has written anything; the stores then hold an earlier round's
        // data.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir + "/secrets.json"); }, 10000));
        // A fixed wait on purpose: the kill comes at a random moment of the writes.
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 120)));
        writer.kill(); // SIGKILL
        writer.waitForFinished();

        DefaultsStore store(dir + QStringLiteral("/defaults.ini"));
        SecretStore secrets(dir + QStringLiteral("/secrets.json"));
        if (!store.contains("round"))
            continue;
        ++roundsWithData;
        const QByteArray payload = store.dataValue("payload");
        // The letter is worked out from the round that was read, so a file mixing two saves fails
        // here.
        EXPECT_EQ(payload, QByteArray(2048, char('a' + store.integerValue("round") % 26)));
        const QByteArray token = secrets.value("token");
        EXPECT_EQ(token.size(), 512);
        // Compared with its own first letter and not with the round: a kill between the two writes
        // leaves the token a round behind, which is allowed. The test for empty keeps front() from
        // being called on an empty array.
        EXPECT_EQ(token, QByteArray(512, token.isEmpty() ? 0 : token.front()));
    }
    // Rounds without data are skipped above, so this keeps the test from passing without having
    // compared anything.
    EXPECT_GT(roundsWithData, 0);
}

TEST(SecretStore, WritesAtomicallyOwnerOnlyAndSurvivesADamagedFile) {
    auto &secrets = SecretStore::standard();
    // The last two bytes are not valid UTF-8 text, so the value must be kept as bytes to come back
    // unchanged.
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
    // A file that cannot be parsed reads as one without the token, and the store must still take a
    // new value and leave a readable file.
    SecretStore damaged(secrets.filePath());
    EXPECT_FALSE(damaged.contains("token"));
    EXPECT_TRUE(damaged.setValue("token", "new"));
    EXPECT_EQ(SecretStore(secrets.filePath()).value("token"), QByteArray("new"));
}

namespace {
// Whether a thread of this process carries the given name.
bool threadNamed(const QString &name) {
    // Linux lists each thread of the process as a folder here. The name in comm is cut to 15
    // characters, so a longer queue name would never be found; it ends in a newline, hence the
    // trimming.
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            return true;
    }
    return false;
}
} // namespace

TEST(SerialQueue, StartsItsThreadWithItsFirstJob) {
    const QString name = QStringLiteral("lazy-queue");
    {
        SerialQueue idle(name);
        EXPECT_FALSE(idle.isCurrent());
        idle.waitUntilIdle(); // nothing queued: returns at once
        EXPECT_FALSE(threadNamed(name));
    } // and is destroyed without one
    SerialQueue q(name);
    EXPECT_FALSE(threadNamed(name));
    bool onQueue = false;
    // sync() returns only after the job has run, so the flag can be read on this thread without a
    // lock.
    q.sync([&] { onQueue = q.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_TRUE(threadNamed(name));
}

// The vector and the thread id have no lock of their own: they rely on the jobs running one at a
// time on one thread, and are read here only after sync() or the queue's destruction.
TEST(SerialQueue, RunsJobsInOrderOnOneThreadAndDrainsOnDestruction) {
    std::vector<int> order;
    std::atomic<int> threads{0};
    // A default id stands for no thread, so the first job always counts one; any change of thread
    // later would make it two.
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
        // The job given to sync() lines up behind the hundred already queued and so finds them all
        // done.
        EXPECT_EQ(atSync, 100);
        // Nothing waits for these, so finding all 200 afterwards shows that the destructor ran
        // them instead of dropping them.
        for (int i = 100; i < 200; ++i)
            q.async([&, i] { order.push_back(i); });
    } // destructor finishes queued jobs
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads.load(), 1);
}
