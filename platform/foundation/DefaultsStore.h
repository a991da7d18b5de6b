#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// The program's defaults store: typed key/value settings in an INI file readable only by
// its owner (mode 0600). Safe to use from any thread. Writes reach the disk on sync().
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
    void remove(const QString &key);
    QStringList keys() const;

    // Absent (or unreadable) keys read as the fallback.
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 integerValue(const QString &key, qint64 fallback = 0) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    QByteArray dataValue(const QString &key) const;

    bool sync();

private:
    void open(const QString &filePath);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QString m_path;
};
