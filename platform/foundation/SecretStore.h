#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>

// The session secrets (token, salt, nonce and the records that carry them) kept out of the
// settings file: one owner-only file (mode 0600) beside it, rewritten atomically on every
// change. A damaged file reads as empty.
class SecretStore {
public:
    static SecretStore &standard();
    static QString defaultFilePath(); // <config dir>/secrets.json

    explicit SecretStore(const QString &filePath);

    void setFilePath(const QString &filePath);
    QString filePath() const;

    bool contains(const QString &key) const;
    QByteArray value(const QString &key) const;
    bool setValue(const QString &key, const QByteArray &value);
    bool remove(const QString &key);

private:
    void load();
    bool save();

    mutable QMutex m_mutex;
    QString m_path;
    QMap<QString, QByteArray> m_values;
};
