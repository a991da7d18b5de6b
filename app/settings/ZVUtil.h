#pragma once

#include <QString>
#include <QVariant>

// The preference store: values go into the defaults store at once (visible to every reader
// straight away) and the store is flushed to disk afterwards on this class's serial queue,
// so no caller, on whatever thread, waits for the disk. Also the naming of cache files.
class ZVUtil {
public:
    // Nothing for an empty or absent key.
    static QVariant prefForKey(const QString &key);
    // An invalid value removes the key.
    static void setPref(const QVariant &value, const QString &key);
    static void removePrefForKey(const QString &key);
    static void savePrefAsync();
    // Runs every flush queued so far (at exit, so nothing queued is lost; and in tests).
    static void waitForPendingSaves();

    // MD5 of the key's UTF-8 bytes as 32 lower-case hex digits (an absent key counts as empty).
    static QString cachedFileNameForKey(const QString &key);
    static QString cachePathForKey(const QString &key, const QString &folder);
    static QString defaultCachePathForKey(const QString &key);
    static QString diskCachePath(); // <cache folder>/JSON
};
