#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The program's defaults store: typed key/value settings in an INI file readable only by
// its owner (mode 0600). Safe to use from any thread. Writes reach the disk on sync().
//
// The values live in memory; sync() merges the changes into what is on disk and writes a
// new file that replaces the old one at once. No lock file is taken, so a lock left behind
// by a killed process never holds the caller up, and a kill at any moment leaves the old
// file or the new one. Reading and changing values never waits for another thread's sync: a
// sync reads and writes the file outside the values' lock, and what changes meanwhile stays
// pending for the next sync.
class DefaultsStore {
public:
    static DefaultsStore &standard();
    static QString defaultFilePath(); // <config dir>/defaults.ini

    explicit DefaultsStore(const QString &filePath);
    ~DefaultsStore();

    // Points the store at another file (tests use a fresh home); pending writes go to the old one.
    void setFilePath(const QString &filePath);
    QString filePath() const;

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);
    // Removes the key and the keys under it ("key/...").
    void remove(const QString &key);
    QStringList keys() const;

    // Absent (or unreadable) keys read as the fallback.
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 integerValue(const QString &key, qint64 fallback = 0) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    QByteArray dataValue(const QString &key) const;

    // Writes the changes made since the last sync; answers whether the file was written.
    bool sync();

private:
    void open(const QString &filePath);
    // With m_syncMutex held, and not m_mutex.
    bool writeChanges();

    QMutex m_syncMutex;     // one sync at a time, held through the file's reading and writing
    mutable QMutex m_mutex; // the values, never held while the disk is used
    QString m_path;
    QVariantMap m_values;
    // Changes not yet on disk: merged into the file as it is then, so keys another process
    // wrote meanwhile survive. Each with the serial of the change: a sync takes off those it wrote
    // that did not change again while it wrote.
    struct Change {
        QVariant value;
        quint64 serial;
    };
    QMap<QString, Change> m_changed;
    QHash<QString, quint64> m_removed; // groups, with the serial of their removal
    quint64 m_serial = 0;
};
