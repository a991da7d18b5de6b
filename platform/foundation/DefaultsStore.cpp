#include "platform/foundation/DefaultsStore.h"

#include "platform/foundation/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

DefaultsStore &DefaultsStore::standard() {
    static DefaultsStore *store = new DefaultsStore(defaultFilePath());
    return *store;
}

QString DefaultsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/defaults.ini");
}

DefaultsStore::DefaultsStore(const QString &filePath) {
    open(filePath);
}

DefaultsStore::~DefaultsStore() {
    QMutexLocker lock(&m_mutex);
    if (m_settings)
        m_settings->sync();
}

void DefaultsStore::open(const QString &filePath) {
    m_path = filePath;
    FileUtil::ensurePrivateDir(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    m_settings->setFallbacksEnabled(false);
}

void DefaultsStore::setFilePath(const QString &filePath) {
    QMutexLocker lock(&m_mutex);
    if (m_settings)
        m_settings->sync();
    open(filePath);
}

QString DefaultsStore::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_path;
}

bool DefaultsStore::contains(const QString &key) const {
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

QVariant DefaultsStore::value(const QString &key, const QVariant &fallback) const {
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key, fallback);
}

void DefaultsStore::setValue(const QString &key, const QVariant &value) {
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
}

void DefaultsStore::remove(const QString &key) {
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
}

QStringList DefaultsStore::keys() const {
    QMutexLocker lock(&m_mutex);
    return m_settings->allKeys();
}

bool DefaultsStore::boolValue(const QString &key, bool fallback) const {
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return fallback;
}

qint64 DefaultsStore::integerValue(const QString &key, qint64 fallback) const {
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok); // QString::toLongLong is locale-free
    return ok ? n : fallback;
}

QString DefaultsStore::stringValue(const QString &key, const QString &fallback) const {
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

QByteArray DefaultsStore::dataValue(const QString &key) const {
    return value(key).toByteArray();
}

bool DefaultsStore::sync() {
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    FileUtil::makeOwnerOnly(m_path);
    return m_settings->status() == QSettings::NoError;
}
