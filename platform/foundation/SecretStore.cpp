/*
 * Holds byte values in a map and mirrors them as base64 strings in one JSON file. Each change
 * rewrites the whole file under the same lock that guards the map, so memory and file change in
 * one order. load and save take no lock themselves: the mutex is not recursive and their callers
 * already hold it, except the constructor, where nobody else has the object yet.
 */
#include "platform/foundation/SecretStore.h"

#include "platform/foundation/FileUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

SecretStore &SecretStore::standard() {
    static SecretStore *store = new SecretStore(defaultFilePath());
    return *store;
}

QString SecretStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/secrets.json");
}

SecretStore::SecretStore(const QString &filePath) : m_path(filePath) {
    load();
}

void SecretStore::setFilePath(const QString &filePath) {
    QMutexLocker lock(&m_mutex);
    m_path = filePath;
    // Values from the former path are dropped from memory, not carried into the new file.
    load();
}

QString SecretStore::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void SecretStore::load() {
    m_values.clear();
    // A write killed half way leaves a copy of the secrets behind; it must not stay for ever.
    FileUtil::removeStaleTemporaries(m_path);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!it.value().isString())
            continue;
        // Strict decoding skips a damaged entry and keeps the others: "aGk=" loads as "hi", while
        // "a*k=" is left out.
        auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            m_values.insert(it.key(), *decoded);
    }
}

bool SecretStore::save() {
    QJsonObject obj;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        obj.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    return FileUtil::writeFileAtomically(m_path, QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

bool SecretStore::contains(const QString &key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QByteArray SecretStore::value(const QString &key) const {
    QMutexLocker lock(&m_mutex);
    // A missing key gives an empty array; contains tells it from a stored empty value.
    return m_values.value(key);
}

bool SecretStore::setValue(const QString &key, const QByteArray &value) {
    QMutexLocker lock(&m_mutex);
    // The map keeps the new value even when save fails; false then means the file lacks it.
    m_values.insert(key, value);
    return save();
}

bool SecretStore::remove(const QString &key) {
    QMutexLocker lock(&m_mutex);
    if (!m_values.remove(key))
        return true;
    return save();
}
