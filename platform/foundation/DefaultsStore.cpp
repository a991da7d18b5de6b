#include "platform/foundation/DefaultsStore.h"

#include "platform/foundation/FileUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file's modification time in milliseconds, as QSettings compares it.
qint64 modifiedMs(const struct stat &info) {
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// QSettings keeps what it last read of a file for as long as the file's size and modification time
// (in milliseconds) stay the same, and the file system's clock moves in ticks of some milliseconds:
// a save of the same size soon after another would be read back as the one before. So a fresh file
// is dated at least a millisecond after the one it replaces.
void dateAfter(const QByteArray &fresh, const QByteArray &replaced) {
    struct stat old = {};
    struct stat now = {};
    if (::stat(replaced.constData(), &old) != 0 || ::stat(fresh.constData(), &now) != 0 ||
        modifiedMs(now) > modifiedMs(old))
        return;
    const qint64 ms = modifiedMs(old) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, fresh.constData(), times, 0);
}

bool isUnder(const QString &key, const QString &group) {
    return key == group ||
           (key.size() > group.size() && key.startsWith(group) && key.at(group.size()) == u'/');
}

QVariantMap readFile(const QString &path) {
    QVariantMap values;
    if (!QFileInfo::exists(path))
        return values;
    // Reading takes no lock; a file replaced while we read is either the old or the new one.
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Writes the values in QSettings' INI form to a fresh file beside `path`, then renames it over
// `path`. The fresh file has a name of its own, so its lock is never one another process left.
bool writeFile(const QString &path, const QVariantMap &values) {
    FileUtil::ensurePrivateDir(QFileInfo(path).absolutePath());
    QByteArray tmpl = QFile::encodeName(path) + FileUtil::kTemporarySuffix + "XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // mode 0600 from the start
    if (fd < 0)
        return false;
    ::close(fd);
    const QString tmp = QFile::decodeName(tmpl);
    bool ok = false;
    {
        QSettings out(tmp, QSettings::IniFormat);
        out.setFallbacksEnabled(false);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        ok = out.status() == QSettings::NoError;
    }
    if (ok)
        dateAfter(tmpl, QFile::encodeName(path));
    ok = ok && FileUtil::makeOwnerOnly(tmp) &&
         ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        QFile::remove(tmp);
    return ok;
}

} // namespace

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
    QMutexLocker syncing(&m_syncMutex);
    writeChanges();
}

void DefaultsStore::open(const QString &filePath) {
    m_path = filePath;
    m_changed.clear();
    m_removed.clear();
    FileUtil::ensurePrivateDir(QFileInfo(filePath).absolutePath());
    FileUtil::removeStaleTemporaries(filePath);
    m_values = readFile(filePath);
}

void DefaultsStore::setFilePath(const QString &filePath) {
    QMutexLocker syncing(&m_syncMutex);
    writeChanges();
    QMutexLocker lock(&m_mutex);
    open(filePath);
}

QString DefaultsStore::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_path;
}

bool DefaultsStore::contains(const QString &key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QVariant DefaultsStore::value(const QString &key, const QVariant &fallback) const {
    QMutexLocker lock(&m_mutex);
    return m_values.value(key, fallback);
}

void DefaultsStore::setValue(const QString &key, const QVariant &value) {
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
    m_changed.insert(key, {value, ++m_serial});
}

void DefaultsStore::remove(const QString &key) {
    QMutexLocker lock(&m_mutex);
    const auto under = [&](const auto &it) { return isUnder(it.key(), key); };
    m_values.removeIf(under);
    m_changed.removeIf(under); // a change under a group pending removal came after it
    m_removed.insert(key, ++m_serial);
}

QStringList DefaultsStore::keys() const {
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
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
    QMutexLocker syncing(&m_syncMutex);
    return writeChanges();
}

bool DefaultsStore::writeChanges() {
    // The changes as they stand now go to the disk; the values stay free meanwhile.
    QString path;
    QMap<QString, Change> changed;
    QHash<QString, quint64> removed;
    {
        QMutexLocker lock(&m_mutex);
        if (m_changed.isEmpty() && m_removed.isEmpty())
            return true;
        path = m_path;
        changed = m_changed;
        removed = m_removed;
    }
    QVariantMap merged = readFile(path);
    // Removals first: the changes under a removed group were made after it.
    for (auto it = removed.cbegin(); it != removed.cend(); ++it)
        merged.removeIf([&](const auto &m) { return isUnder(m.key(), it.key()); });
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        merged.insert(it.key(), it->value);
    if (!writeFile(path, merged))
        return false; // the changes stay pending for the next sync

    QMutexLocker lock(&m_mutex);
    // What was written is no longer pending; what changed since is, and shows over what the file
    // now holds.
    m_changed.removeIf([&](const auto &it) {
        const auto written = changed.constFind(it.key());
        return written != changed.cend() && written->serial == it->serial;
    });
    m_removed.removeIf([&](const auto &it) {
        const auto written = removed.constFind(it.key());
        return written != removed.cend() && written.value() == it.value();
    });
    m_values = merged;
    for (auto it = m_removed.cbegin(); it != m_removed.cend(); ++it)
        m_values.removeIf([&](const auto &m) { return isUnder(m.key(), it.key()); });
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it)
        m_values.insert(it.key(), it->value);
    return true;
}
