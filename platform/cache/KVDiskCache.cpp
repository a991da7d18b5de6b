#include "platform/cache/KVDiskCache.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace {
std::atomic<quint64> g_connectionSerial{0};

const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL, size INTEGER NOT "
    "NULL, "
    "stored_at REAL NOT NULL)",
    // A store replaces its row, which takes a new rowid: rowid order is store order, so the
    // oldest entries are found without an index of their own.
    "DROP INDEX IF EXISTS kv_stored_at",
};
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
        // the last committed state. NORMAL is durable against a crash of the process.
        pragma.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        m_ok = true;
    }

    ~Connection() {
        for (QSqlQuery *q : {&select, &selectSize, &upsert, &remove, &oldest})
            *q = QSqlQuery();
        { database().close(); }
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    bool ok() const { return m_ok; }

    bool prepare() {
        QSqlDatabase db = database();
        select = QSqlQuery(db);
        selectSize = QSqlQuery(db);
        upsert = QSqlQuery(db);
        remove = QSqlQuery(db);
        oldest = QSqlQuery(db);
        m_ok = select.prepare(QStringLiteral("SELECT value, stored_at FROM kv WHERE key = ?")) &&
               selectSize.prepare(QStringLiteral("SELECT size FROM kv WHERE key = ?")) &&
               upsert.prepare(QStringLiteral(
                   "INSERT OR REPLACE INTO kv (key, value, size, stored_at) VALUES (?, ?, ?, ?)")) &&
               remove.prepare(QStringLiteral("DELETE FROM kv WHERE key = ?")) &&
               oldest.prepare(QStringLiteral("SELECT key, size FROM kv ORDER BY rowid ASC LIMIT 32"));
        for (QSqlQuery *q : {&select, &selectSize, &upsert, &remove, &oldest})
            q->setForwardOnly(true);
        return m_ok;
    }

    // The stored size of a key, or 0 when it is not stored.
    qint64 storedSize(const QString &key) {
        selectSize.bindValue(0, key);
        qint64 size = 0;
        if (selectSize.exec() && selectSize.next())
            size = selectSize.value(0).toLongLong();
        selectSize.finish();
        return size;
    }

    bool removeKey(const QString &key) {
        remove.bindValue(0, key);
        const bool done = remove.exec();
        remove.finish();
        return done;
    }

    QSqlQuery select, selectSize, upsert, remove, oldest;

private:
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
    if (q.numRowsAffected() > 0 && q.exec(QStringLiteral("SELECT total(size) FROM kv")) && q.next())
        m_totalCost = qint64(q.value(0).toDouble());
}

void KVDiskCache::trimToSizeLocked(Connection &c) {
    QSqlDatabase db = c.database();
    while (m_sizeLimit > 0 && m_totalCost > m_sizeLimit) {
        QList<QPair<QString, qint64>> victims;
        if (!c.oldest.exec())
            return;
        while (c.oldest.next())
            victims.append({c.oldest.value(0).toString(), c.oldest.value(1).toLongLong()});
        c.oldest.finish();
        if (victims.isEmpty())
            return;
        db.transaction();
        for (const auto &[key, size] : victims) {
            if (m_totalCost <= m_sizeLimit)
                break;
            if (c.removeKey(key))
                m_totalCost -= size;
        }
        db.commit();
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
        const qint64 previous = c.storedSize(key);
        c.upsert.bindValue(0, key);
        c.upsert.bindValue(1, value);
        c.upsert.bindValue(2, qint64(value.size()));
        c.upsert.bindValue(3, Clock::now());
        const bool stored = c.upsert.exec();
        c.upsert.finish();
        if (!stored)
            return false;
        m_totalCost += value.size() - previous;
        if (m_sizeLimit > 0 && m_totalCost > m_sizeLimit)
            trimToSizeLocked(c);
        return true;
    });
}

void KVDiskCache::removeValue(const QString &key) {
    onOwner<bool>(false, [&](Connection &c) {
        const qint64 size = c.storedSize(key);
        if (!c.removeKey(key))
            return false;
        m_totalCost -= size;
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
