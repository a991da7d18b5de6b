/*
 * Reads and writes preferences in the shared defaults store and builds paths for cache files. A
 * change reaches the store on the caller's thread, then a sync is queued on one serial queue
 * shared by all callers. The cache half only computes strings and touches no disk.
 */
#include "app/settings/ZVUtil.h"

#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/SerialQueue.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace {
SerialQueue &flushQueue() {
    // Built on first use and never deleted, so it outlasts any caller. The quit hook is attached
    // only if the application object already exists at that moment.
    static SerialQueue *queue = [] {
        auto *q = new SerialQueue(QStringLiteral("com.brevmoor.zvutil.prefs"));
        // A flush still queued when the program quits is run before it goes.
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [q] {
                q->waitUntilIdle();
                DefaultsStore::standard().sync();
            });
        return q;
    }();
    return *queue;
}
} // namespace

QVariant ZVUtil::prefForKey(const QString &key) {
    if (key.isEmpty())
        return {};
    return DefaultsStore::standard().value(key);
}

void ZVUtil::setPref(const QVariant &value, const QString &key) {
    // Only a QVariant holding no value counts as invalid; one holding an empty string is stored.
    // The removal queues its own flush, hence the early return.
    if (!value.isValid()) {
        removePrefForKey(key);
        return;
    }
    DefaultsStore::standard().setValue(key, value);
    savePrefAsync();
}

void ZVUtil::removePrefForKey(const QString &key) {
    DefaultsStore::standard().remove(key);
    savePrefAsync();
}

void ZVUtil::savePrefAsync() {
    // The task captures no value: it syncs whatever the store holds when it runs, so a change must
    // be made before this call.
    flushQueue().async([] { DefaultsStore::standard().sync(); });
}

void ZVUtil::waitForPendingSaves() {
    flushQueue().waitUntilIdle();
}

// Hashing gives a name of fixed length with no slashes, whatever the key contains. The key can't
// be read back from it.
QString ZVUtil::cachedFileNameForKey(const QString &key) {
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString ZVUtil::cachePathForKey(const QString &key, const QString &folder) {
    return QDir(folder).filePath(cachedFileNameForKey(key));
}

QString ZVUtil::defaultCachePathForKey(const QString &key) {
    return cachePathForKey(key, diskCachePath());
}

QString ZVUtil::diskCachePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("JSON"));
}
