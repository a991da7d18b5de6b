#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The disk layer of a key-value cache: one SQLite database (through QtSql) in its own
// folder, in WAL mode, every statement prepared once with bound values. The one connection
// holds the database's lock for its whole life (no lock round trips per statement) and, as
// QtSql requires, belongs to the thread that made the layer: calls from other threads are
// carried out on that thread while the caller waits, so that thread must run its event loop.
// The size total is kept in memory and read from any thread without touching the database.
//
// Entries older than the age limit are never served and are removed when the layer opens
// and when they are met; after a store that takes the total over the size limit, the least
// recently stored entries go first until the total is a tenth below the limit (so that the
// next stores fit without trimming again). A damaged database is set aside and started afresh.
class KVDiskCache {
public:
    // Limits of 0 mean none.
    KVDiskCache(const QString &folder, double ageLimitSeconds = 0, qint64 sizeLimitBytes = 0);
    ~KVDiskCache();
    KVDiskCache(const KVDiskCache &) = delete;
    KVDiskCache &operator=(const KVDiskCache &) = delete;

    bool isOpen() const { return m_open; }
    QString databasePath() const { return m_path; }

    std::optional<QByteArray> value(const QString &key);
    bool containsValue(const QString &key);
    // Failures are not reported: a store that fails leaves the layer without the entry.
    void setValue(const QString &key, const QByteArray &value);
    void removeValue(const QString &key);
    // False when the database could not be emptied (the entries stay).
    bool removeAllValues();

    // Sum of the stored values' sizes; cheap and usable from any thread.
    qint64 totalCost() const;
    qint64 totalCount();

private:
    class Connection;
    enum class OpenResult { Ok, Failed, Damaged };
    OpenResult openSchema();
    void trimToSizeLocked(Connection &c);
    void trimToAgeLocked(Connection &c);
    void recountLocked(Connection &c);
    // Runs fn on the owning thread with the connection (nothing when the layer is closed).
    template <class R> R onOwner(R fallback, const std::function<R(Connection &)> &fn);

    QString m_folder;
    QString m_path;
    double m_ageLimit;
    qint64 m_sizeLimit;
    bool m_open = false;
    mutable QMutex m_mutex;
    qint64 m_totalCost = 0;
    QObject m_owner; // lives on the thread that made the layer
    std::unique_ptr<Connection> m_connection;
};
