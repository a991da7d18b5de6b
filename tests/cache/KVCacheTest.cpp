/*
 * Exercises a cache kept in an SQLite file, and the memory-and-disk cache built on it, in folders
 * under the test home. A typical test opens a KVDiskCache, stores values, then checks what can be
 * read back along with the running cost and count, sometimes after closing and reopening. Other
 * tests prepare the file beforehand, to see how old, damaged or loosely permitted databases are
 * taken over. The kill test runs this same executable again as a child, hands it the folder in an
 * environment variable, and examines what is left after killing it.
 */
#include "TempHome.h"

#include "platform/cache/KVCache.h"
#include "platform/foundation/ManualClock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {
// Tests that take the default name share one path, and their exact totals hold only if that folder
// starts out empty.
QString cacheDir(const char *name = "kv") {
    return zorvtest::homePath() + "/cache/" + name;
}

// A value that proves its own integrity: payload then the payload's SHA-1.
QByteArray sealed(const QByteArray &payload) {
    return payload + QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
}
// A SHA-1 digest is 20 raw bytes, so a shorter value cannot be sealed and would make the payload
// length negative. A value cut short or mixed from two writes fails the comparison, because its
// last 20 bytes no longer match what precedes them.
bool intact(const QByteArray &value) {
    if (value.size() < 20)
        return false;
    const QByteArray payload = value.left(value.size() - 20);
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha1) == value.right(20);
}

// Gives SQLite's own verdict, "ok" for a sound file, or an empty string when opening or the query
// fails, so a caller comparing with "ok" sees both as failures. The inner block ends the lives of
// the query and the connection before removeDatabase, which Qt requires to come after them.
QString integrityCheck(const QString &path) {
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next())
                result = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("integrity");
    return result;
}
} // namespace

TEST(KVDiskCache, StoresSurviveReopeningAndKeysAreOnlyData) {
    // Quotes and a comment mark would break a statement that had the key pasted into it, and % and
    // _ would match other keys in a LIKE pattern.
    const QString nasty = QStringLiteral("'; DROP TABLE kv; --\"?%_*");
    {
        KVDiskCache disk(cacheDir());
        ASSERT_TRUE(disk.isOpen());
        disk.setValue("/api/home", "A");
        disk.setValue(nasty, "B");
        disk.setValue("/api/home", "AAA"); // replaces
        // The cost counts value bytes: 3 for "AAA" and 1 for "B". The replaced "A" and the keys
        // themselves add nothing.
        EXPECT_EQ(disk.totalCost(), 4);
    }
    KVDiskCache reopened(cacheDir());
    EXPECT_EQ(reopened.value("/api/home"), QByteArray("AAA"));
    EXPECT_EQ(reopened.value(nasty), QByteArray("B"));
    EXPECT_FALSE(reopened.value("/api/column"));
    EXPECT_EQ(reopened.totalCost(), 4);
    EXPECT_EQ(reopened.totalCount(), 2);
    reopened.removeAllValues();
    EXPECT_FALSE(reopened.value("/api/home"));
    EXPECT_EQ(reopened.totalCost(), 0);
}

TEST(KVDiskCache, AgeAndSizeLimits) {
    ManualClock clock;
    {
        // The limits are an age of 604800 seconds and a size of 10000 bytes. At the first look-ups
        // the clock has moved 604801 seconds since "old" was stored, one past the limit, but 801
        // since "young".
        KVDiskCache disk(cacheDir(), 604800, 10000);
        disk.setValue("old", QByteArray(100, 'o'));
        clock.advance(604000);
        disk.setValue("young", QByteArray(100, 'y'));
        clock.advance(801);
        EXPECT_FALSE(disk.value("old")); // past 7 days: never served
        EXPECT_TRUE(disk.value("young"));
        EXPECT_EQ(disk.totalCost(), 100);

        // Over the size limit the oldest stores go first.
        for (int i = 0; i < 4; ++i) {
            // The step gives each store its own time, so the order of removal is definite. The
            // third big value brings the total to 100 + 3 * 4096 = 12388, so "young" goes (12288,
            // still over) and then "big0" (8192). The fourth brings it to 12288 again and "big1"
            // goes.
            clock.advance(1);
            disk.setValue(QStringLiteral("big%1").arg(i), QByteArray(4096, char('0' + i)));
        }
        EXPECT_LE(disk.totalCost(), 10000);
        EXPECT_FALSE(disk.value("young"));
        EXPECT_FALSE(disk.value("big0"));
        EXPECT_FALSE(disk.value("big1"));
        EXPECT_TRUE(disk.value("big2"));
        EXPECT_TRUE(disk.value("big3"));
    }
    clock.advance(604801);
    KVDiskCache reopened(cacheDir(), 604800, 10000);
    EXPECT_EQ(reopened.totalCount(), 0); // expired rows are removed on opening
    EXPECT_EQ(reopened.totalCost(), 0);
}

TEST(KVDiskCache, StoringAKeyAgainMakesItTheNewestWhenTrimming) {
    ManualClock clock;
    // An age limit of 0 means no expiry: "first" is a second old when it is read and is still
    // served. The third key brings the total to 12000, over the limit, and "second", stored at
    // time 2, is then older than "first", stored again at time 3.
    KVDiskCache disk(cacheDir(), 0, 10000);
    for (const char *key : {"first", "second", "first", "third"}) { // "first" is stored again
        clock.advance(1);
        disk.setValue(key, QByteArray(4000, key[0]));
    }
    EXPECT_FALSE(disk.value("second"));
    EXPECT_EQ(disk.value("first"), QByteArray(4000, 'f'));
    EXPECT_TRUE(disk.value("third"));
    EXPECT_EQ(disk.totalCost(), 8000);
    EXPECT_EQ(disk.totalCount(), 2);
}

// A database from before the store-time index, whose rows refuse to be deleted (as when the
// disk fails): it is taken as it is, and a trim that can remove nothing gives up.
TEST(KVDiskCache, ATrimThatCannotRemoveAnythingReturns) {
    QDir().mkpath(cacheDir());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(cacheDir() + "/kv.sqlite");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL, size INTEGER "
                   "NOT NULL, stored_at REAL NOT NULL)"));
        ASSERT_TRUE(q.exec("INSERT INTO kv VALUES ('old', zeroblob(6000), 6000, 1)"));
        // The trigger aborts every delete on the table, so the row "old" stays however often a
        // trim tries to remove it. A loop that ran until the total fell below the limit would
        // never end.
        ASSERT_TRUE(q.exec("CREATE TRIGGER keep BEFORE DELETE ON kv BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");
    KVDiskCache disk(cacheDir(), 0, 10000);
    ASSERT_TRUE(disk.isOpen());
    EXPECT_EQ(disk.totalCost(), 6000);
    disk.setValue("new", QByteArray(6000, 'n')); // over the limit, and nothing can go
    // The total still tells the truth after the failed trim: 6000 from the old row plus 6000 from
    // the new one, although the limit is 10000.
    EXPECT_EQ(disk.totalCost(), 12000);
    EXPECT_EQ(disk.totalCount(), 2);
    EXPECT_EQ(disk.value("new"), QByteArray(6000, 'n'));
}

TEST(KVDiskCache, ABusyDatabaseIsLeftAloneAndTheLayerStaysClosed) {
    KVDiskCache first(cacheDir());
    first.setValue("k", "v");
    KVDiskCache second(cacheDir()); // as a second process would see it
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(second.value("k"));
    second.setValue("x", "y");
    EXPECT_EQ(first.value("k"), QByteArray("v"));
    // A database in use must not be mistaken for a damaged one, since moving the file aside would
    // take it away from the cache that holds it.
    EXPECT_FALSE(QFile::exists(cacheDir() + "/kv.sqlite.damaged"));
}

TEST(KVDiskCache, DamagedDatabaseStartsAfresh) {
    QDir().mkpath(cacheDir());
    QFile f(cacheDir() + "/kv.sqlite");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header, which this filling lacks, so the file cannot be
    // read as a database.
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    KVDiskCache disk(cacheDir());
    ASSERT_TRUE(disk.isOpen());
    disk.setValue("k", "v");
    EXPECT_EQ(disk.value("k"), QByteArray("v"));
}

TEST(KVDiskCache, UsableFromABackgroundThread) {
    KVDiskCache disk(cacheDir());
    for (int i = 0; i < 50; ++i)
        disk.setValue(QString::number(i), QByteArray(100, 'x'));
    qint64 seenTotal = -1;
    bool seenValue = false;
    // The lambda writes to locals of the test by reference, so they are read only after the thread
    // has finished. Waiting with worker->wait() would block the event loop that the worker's calls
    // depend on, and neither thread could go on.
    QThread *worker = QThread::create([&] {
        seenTotal = disk.totalCost();
        seenValue = disk.value("7").has_value();
        disk.setValue("from-worker", "w");
    });
    worker->start();
    for (int i = 50; i < 100; ++i) // the main thread keeps writing meanwhile
        disk.setValue(QString::number(i), QByteArray(100, 'x'));
    // The worker's look-up and store are carried out by this thread's event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
    delete worker;
    // The 50 stores made before the worker starts come to 5000 bytes. The main thread goes on
    // storing, so the worker may see more but not less.
    EXPECT_GE(seenTotal, 5000);
    EXPECT_TRUE(seenValue);
    EXPECT_EQ(disk.value("from-worker"), QByteArray("w"));
    EXPECT_EQ(disk.totalCost(), 100 * 100 + 1);
}

TEST(KVCache, MemoryInFrontOfDiskAndUndecodableBytesAreDropped) {
    using Cache = KVCache<QString>;
    // The decoder reports bytes it cannot read by returning nullopt, here for anything starting
    // with "bad".
    Cache::Codec codec{[](const QString &s) { return s.toUtf8(); },
                       [](const QByteArray &b) -> std::optional<QString> {
                           if (b.startsWith("bad"))
                               return std::nullopt;
                           return QString::fromUtf8(b);
                       }};
    Cache cache("c", cacheDir("layers"), codec);
    cache.setObject("k", "value");
    EXPECT_EQ(cache.memoryCache().totalCost(), 5);
    cache.memoryCache().removeAllObjects();
    EXPECT_EQ(cache.object("k"), QString("value")); // from disk, and back in memory
    EXPECT_TRUE(cache.memoryCache().containsObject("k"));
    // Stored straight into the disk layer, past the encoder and the memory layer, so the next
    // look-up has to decode it. The failed decode also removes the row.
    cache.diskCache().setValue("broken", "bad bytes");
    EXPECT_FALSE(cache.object("broken"));
    EXPECT_FALSE(cache.diskCache().value("broken"));
    cache.removeAllObjects();
    EXPECT_FALSE(cache.object("k"));
}

// Run by KilledWhileWritingLeavesAReadableCache in a child process, which it kills.
TEST(KVCacheCrashChild, WriteUntilKilled) {
    const QString dir = qEnvironmentVariable("ZORV_KV_CRASH_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "only run as the child of the kill test";
    // The size limit is out of reach: 64 keys of at most 32 + 7999 + 20 bytes make about 515 kB,
    // so no key is lost to trimming.
    KVDiskCache disk(dir, 0, 2 * 1024 * 1024);
    for (quint64 seq = 0;; ++seq) {
        // Length and filling change with each write. For seq 7 the key is "k7" and the payload is
        // 32 + 1007 bytes ending in a run of 'h', so pieces of two writes under one key would not
        // pass as one value.
        QByteArray payload = QByteArray::number(seq).leftJustified(32, ' ');
        payload += QByteArray(int(1000 + seq % 7000), char('a' + seq % 26));
        disk.setValue(QStringLiteral("k%1").arg(seq % 64), sealed(payload));
        if (seq % 100 == 99) { // progress, so the parent can kill it mid-stream
            std::fputs("WROTE\n", stdout);
            // Output to a pipe is buffered in blocks, so without the flush the parent would not
            // see the progress in time.
            std::fflush(stdout);
        }
    }
}

TEST(KVDiskCache, KilledWhileWritingLeavesAReadableCache) {
    const QString dir = cacheDir("crash");
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZORV_KV_CRASH_DIR", dir);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=KVCacheCrashChild.WriteUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Kill it after a different number of writes each round.
        QByteArray out;
        // The rounds wait for 3, 5 and 7 marks, that is at least 300, 500 and 700 writes. The loop
        // also ends when the child dies or stays silent for 20 seconds, and the assertion below
        // then shows its output.
        while (out.count("WROTE") < 3 + 2 * round && child.waitForReadyRead(20000))
            out += child.readAllStandardOutput();
        ASSERT_GE(out.count("WROTE"), 3 + 2 * round) << out.constData();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        // Checked before the cache opens the file, because the cache replaces a damaged database
        // with a fresh one and would hide the damage.
        EXPECT_EQ(integrityCheck(dir + "/kv.sqlite"), "ok");
        KVDiskCache disk(dir, 0, 2 * 1024 * 1024);
        ASSERT_TRUE(disk.isOpen());
        int found = 0;
        for (int k = 0; k < 64; ++k) {
            const auto v = disk.value(QStringLiteral("k%1").arg(k));
            if (!v)
                continue;
            ++found;
            EXPECT_TRUE(intact(*v)) << "k" << k;
        }
        // An empty database would pass both the integrity check and the loop, so some key must
        // have survived.
        EXPECT_GT(found, 0);
        disk.setValue("after", "crash"); // and it still takes writes
        EXPECT_EQ(disk.value("after"), QByteArray("crash"));
    }
}

// A cache holds the user's data: its folders (those it makes, and its own one when an earlier
// build made it open) are 0700, and the database with its log 0600, whatever the umask.
TEST(KVDiskCache, FilesAndFoldersAreTheOwnersAlone) {
    // Keeps the permission bits along with the setuid, setgid and sticky bits. A missing path
    // gives -1, which equals no expected mode.
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Under this umask new folders would normally be 0755 and new files 0644, so the strict modes
    // below must come from the cache itself. The umask belongs to the whole process, so the old
    // one is kept to be put back.
    const mode_t umaskBefore = ::umask(022);
    const QString fresh = zorvtest::homePath() + "/cache/made/by/us/kv";
    const QString older = cacheDir("older");
    ASSERT_TRUE(QDir().mkpath(older));
    QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile loose(older + "/kv.sqlite");
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    QFile::setPermissions(loose.fileName(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const QString &folder : {fresh, older}) {
        SCOPED_TRACE(folder.toStdString());
        KVDiskCache disk(folder);
        ASSERT_TRUE(disk.isOpen());
        disk.setValue("/passport/user/getBindList", "13800000000");
        EXPECT_EQ(mode(folder), 0700);
        // Looked at while the cache is open, because SQLite normally deletes the -wal file when
        // the last connection closes.
        for (const char *file : {"/kv.sqlite", "/kv.sqlite-wal"})
            EXPECT_EQ(mode(folder + file), 0600) << file;
    }
    // The folder /cache is not in the list, since the test's own mkpath made it before any cache
    // was opened.
    for (const char *made : {"/cache/made", "/cache/made/by", "/cache/made/by/us"})
        EXPECT_EQ(mode(zorvtest::homePath() + made), 0700) << made;
    ::umask(umaskBefore);
}
