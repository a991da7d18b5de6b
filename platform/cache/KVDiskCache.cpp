#include "platform/cache/KVDiskCache.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <array>
#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<quint64> g_connectionSerial{0};

const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL, size INTEGER NOT "
    "NULL, "
    "stored_at REAL NOT NULL)",
    // A store to a key already there rewrites its row in place (a value of the same size
    // overwrites the same pages, where replacing the row would free and allocate pages and
    // touch the key index twice); store order is then kept by this index.
    "CREATE INDEX IF NOT EXISTS kv_stored_at ON kv (stored_at)",
};

// A cache keeps what the service said about the user (a bind list names their phone number):
// its files are the owner's alone. SQLite gives the log it makes the database's own mode, so
// the database is made 0600 before SQLite first opens it; files an earlier build left open to
// others are closed.
void makeOwnerOnlyDatabase(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        FileUtil::makeOwnerOnly(path + QLatin1String(suffix));
}

// Trimming takes the total this far below the limit, so that stores at the limit do not
// each pay for a trim of their own.
constexpr qint64 kTrimSlackDivisor = 10;
} // namespace

// The connection with its prepared statements.
class KVDiskCache::Connection {
public:
    Connection(const QString &path, QString name) : m_name(std::move(name)) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
            if (!db.open())
                return;
        }
        QSqlDatabase db = database();
        QSqlQuery pragma(db);
        // WAL: readers never see a half-written store, and a process killed mid-write leaves
        // the last committed state. NORMAL syncs at checkpoints only: a power cut may lose the
        // last stores but never damages the database.
        pragma.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Pages are read straight from the mapped file rather than copied by a read call each
        // (the mapping is read only: a stray write cannot reach the file). A cache with the
        // usual size limits fits in it whole; past it, pages are read as before.
        pragma.exec(QStringLiteral("PRAGMA mmap_size=268435456"));
        // The log is reused after each checkpoint; one large transaction (a long trim) must not
        // leave it large for good.
        pragma.exec(QStringLiteral("PRAGMA journal_size_limit=8388608"));
        m_ok = true;
    }

    ~Connection() {
        for (QSqlQuery *q : statements())
            *q = QSqlQuery();
        { database().close(); }
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    bool ok() const { return m_ok; }

    bool prepare() {
        QSqlDatabase db = database();
        for (QSqlQuery *q : statements())
            *q = QSqlQuery(db);
        m_ok = select.prepare(QStringLiteral("SELECT value, stored_at FROM kv WHERE key = ?")) &&
               selectSize.prepare(QStringLiteral("SELECT size FROM kv WHERE key = ?")) &&
               update.prepare(
                   QStringLiteral("UPDATE kv SET value = ?, size = ?, stored_at = ? WHERE key = ?")) &&
               insert.prepare(QStringLiteral(
                   "INSERT OR REPLACE INTO kv (key, value, size, stored_at) VALUES (?, ?, ?, ?)")) &&
               remove.prepare(QStringLiteral("DELETE FROM kv WHERE key = ?")) &&
               oldest.prepare(QStringLiteral("SELECT key, size FROM kv ORDER BY stored_at ASC LIMIT 64"));
        for (QSqlQuery *q : statements())
            q->setForwardOnly(true);
        return m_ok;
    }

    // The stored size of a key, or nothing when it is not stored.
    std::optional<qint64> storedSize(const QString &key) {
        selectSize.bindValue(0, key);
        std::optional<qint64> size;
        if (selectSize.exec() && selectSize.next())
            size = selectSize.value(0).toLongLong();
        selectSize.finish();
        return size;
    }

    // Writes a key's row: rewritten in place when the key is present, added when not.
    bool store(const QString &key, const QByteArray &value, bool present) {
        QSqlQuery &q = present ? update : insert;
        int at = 0;
        if (!present)
            q.bindValue(at++, key);
        q.bindValue(at++, value);
        q.bindValue(at++, qint64(value.size()));
        q.bindValue(at++, Clock::now());
        if (present)
            q.bindValue(at, key);
        const bool done = q.exec();
        q.finish();
        return done;
    }

    bool removeKey(const QString &key) {
        remove.bindValue(0, key);
        const bool done = remove.exec();
        remove.finish();
        return done;
    }

    QSqlQuery select, selectSize, update, insert, remove, oldest;

private:
    std::array<QSqlQuery *, 6> statements() {
        return {&select, &selectSize, &update, &insert, &remove, &oldest};
    }

    QString m_name;
    bool m_ok = false;
};

KVDiskCache::KVDiskCache(const QString &folder, double ageLimitSeconds, qint64 sizeLimitBytes)
    : m_folder(folder), m_path(QDir(folder).filePath(QStringLiteral("kv.sqlite"))),
      m_ageLimit(ageLimitSeconds), m_sizeLimit(sizeLimitBytes) {
    FileUtil::ensurePrivateDir(folder);
    QMutexLocker lock(&m_mutex);
    OpenResult result = openSchema();
    if (result == OpenResult::Damaged) {
        // A database that cannot be read is set aside (for a look later) and begun again:
        // a cache may lose its entries, never stop working.
        m_connection.reset();
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString file = m_path + QLatin1String(suffix);
            QFile::remove(file + QStringLiteral(".damaged"));
            QFile::rename(file, file + QStringLiteral(".damaged"));
        }
        result = openSchema();
    }
    // Busy (another process holds the cache) or unusable: the layer stays closed and the
    // cache works from memory alone.
    m_open = result == OpenResult::Ok;
    if (!m_open)
        m_connection.reset();
}

KVDiskCache::~KVDiskCache() = default;

template <class R> R KVDiskCache::onOwner(R fallback, const std::function<R(Connection &)> &fn) {
    if (QThread::currentThread() != m_owner.thread()) {
        R result = fallback;
        QMetaObject::invokeMethod(
            &m_owner, [&] { result = onOwner<R>(fallback, fn); }, Qt::BlockingQueuedConnection);
        return result;
    }
    QMutexLocker lock(&m_mutex);
    if (!m_open || !m_connection)
        return fallback;
    return fn(*m_connection);
}

KVDiskCache::OpenResult KVDiskCache::openSchema() {
    const QString name = QStringLiteral("kvcache-%1").arg(g_connectionSerial.fetch_add(1));
    makeOwnerOnlyDatabase(m_path);
    m_connection = std::make_unique<Connection>(m_path, name);
    if (!m_connection->ok())
        return OpenResult::Failed;
    Connection *c = m_connection.get();
    QSqlQuery q(c->database());
    const auto failure = [&q] {
        // Only a file that is not a database, or a damaged one, is set aside; a busy one
        // belongs to someone else.
        const QString code = q.lastError().nativeErrorCode();
        return code == QLatin1String("26") || code == QLatin1String("11") ? OpenResult::Damaged
                                                                          : OpenResult::Failed;
    };
    for (const char *statement : kSchema)
        if (!q.exec(QString::fromLatin1(statement)))
            return failure();
    if (!q.exec(QStringLiteral("SELECT total(size) FROM kv")) || !q.next())
        return failure();
    m_totalCost = qint64(q.value(0).toDouble());
    q.finish();
    if (!c->prepare())
        return OpenResult::Failed;
    trimToAgeLocked(*c);
    return OpenResult::Ok;
}

void KVDiskCache::trimToAgeLocked(Connection &c) {
    if (m_ageLimit <= 0)
        return;
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("DELETE FROM kv WHERE stored_at < ?"));
    q.bindValue(0, Clock::now() - m_ageLimit);
    if (!q.exec())
        return;
    if (q.numRowsAffected() > 0)
        recountLocked(c);
}

void KVDiskCache::recountLocked(Connection &c) {
    QSqlQuery q(c.database());
    if (q.exec(QStringLiteral("SELECT total(size) FROM kv")) && q.next())
        m_totalCost = qint64(q.value(0).toDouble());
}

void KVDiskCache::trimToSizeLocked(Connection &c) {
    const qint64 target = m_sizeLimit - m_sizeLimit / kTrimSlackDivisor;
    QSqlDatabase db = c.database();
    db.transaction();
    while (m_totalCost > target) {
        QList<QPair<QString, qint64>> victims;
        if (!c.oldest.exec())
            break;
        while (c.oldest.next())
            victims.append({c.oldest.value(0).toString(), c.oldest.value(1).toLongLong()});
        c.oldest.finish();
        int removed = 0;
        for (const auto &[key, size] : victims) {
            if (m_totalCost <= target)
                break;
            if (c.removeKey(key)) {
                m_totalCost -= size;
                ++removed;
            }
        }
        if (removed == 0) // nothing left, or nothing can be removed: no endless loop
            break;
    }
    if (!db.commit()) {
        // None of the removals took place: the total is what the database still holds.
        db.rollback();
        recountLocked(c);
    }
}

std::optional<QByteArray> KVDiskCache::value(const QString &key) {
    return onOwner<std::optional<QByteArray>>(std::nullopt, [&](Connection &c) -> std::optional<QByteArray> {
        c.select.bindValue(0, key);
        if (!c.select.exec() || !c.select.next()) {
            c.select.finish();
            return std::nullopt;
        }
        QByteArray bytes = c.select.value(0).toByteArray();
        const double storedAt = c.select.value(1).toDouble();
        c.select.finish();
        if (m_ageLimit > 0 && storedAt < Clock::now() - m_ageLimit) {
            if (c.removeKey(key))
                m_totalCost -= bytes.size();
            return std::nullopt;
        }
        return bytes;
    });
}

bool KVDiskCache::containsValue(const QString &key) {
    return value(key).has_value();
}

void KVDiskCache::setValue(const QString &key, const QByteArray &value) {
    onOwner<bool>(false, [&](Connection &c) {
        const std::optional<qint64> previous = c.storedSize(key);
        if (!c.store(key, value, previous.has_value()))
            return false;
        m_totalCost += value.size() - previous.value_or(0);
        if (m_sizeLimit > 0 && m_totalCost > m_sizeLimit)
            trimToSizeLocked(c);
        return true;
    });
}

void KVDiskCache::removeValue(const QString &key) {
    onOwner<bool>(false, [&](Connection &c) {
        const std::optional<qint64> size = c.storedSize(key);
        if (!size)
            return true;
        if (!c.removeKey(key))
            return false;
        m_totalCost -= *size;
        return true;
    });
}

bool KVDiskCache::removeAllValues() {
    return onOwner<bool>(false, [&](Connection &c) {
        QSqlQuery q(c.database());
        if (!q.exec(QStringLiteral("DELETE FROM kv")))
            return false;
        m_totalCost = 0;
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return true;
    });
}

qint64 KVDiskCache::totalCost() const {
    QMutexLocker lock(&m_mutex);
    return m_totalCost;
}

qint64 KVDiskCache::totalCount() {
    return onOwner<qint64>(0, [](Connection &c) -> qint64 {
        QSqlQuery q(c.database());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM kv")) || !q.next())
            return 0;
        return q.value(0).toLongLong();
    });
}
