#pragma once

#include "platform/cache/KVDiskCache.h"
#include "platform/cache/KVMemoryCache.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A named key-value cache: a memory layer in front of a disk layer. Values reach the disk in
// their encoded form; a disk hit is decoded and kept in memory. A value whose bytes do not
// decode is dropped, never served.
template <class V> class KVCache {
public:
    struct Codec {
        std::function<QByteArray(const V &)> encode;
        std::function<std::optional<V>(const QByteArray &)> decode;
    };

    KVCache(const QString &name, const QString &parentFolder, Codec codec, double ageLimitSeconds = 0,
            qint64 sizeLimitBytes = 0)
        : m_name(name), m_codec(std::move(codec)),
          m_disk(parentFolder + QLatin1Char('/') + name, ageLimitSeconds, sizeLimitBytes) {}

    const QString &name() const { return m_name; }
    KVMemoryCache<V> &memoryCache() { return m_memory; }
    KVDiskCache &diskCache() { return m_disk; }

    std::optional<V> object(const QString &key) {
        if (auto hit = m_memory.object(key))
            return hit;
        const auto bytes = m_disk.value(key);
        if (!bytes)
            return std::nullopt;
        auto decoded = m_codec.decode(*bytes);
        if (!decoded) {
            m_disk.removeValue(key);
            return std::nullopt;
        }
        m_memory.setObject(key, *decoded, bytes->size());
        return decoded;
    }

    bool containsObject(const QString &key) { return object(key).has_value(); }

    void setObject(const QString &key, const V &value) {
        const QByteArray bytes = m_codec.encode(value);
        m_memory.setObject(key, value, bytes.size());
        m_disk.setValue(key, bytes);
    }

    void removeObject(const QString &key) {
        m_memory.removeObject(key);
        m_disk.removeValue(key);
    }

    // Empties both layers; false when the disk layer could not be emptied.
    bool removeAllObjects() {
        m_memory.removeAllObjects();
        return m_disk.removeAllValues();
    }

private:
    QString m_name;
    Codec m_codec;
    KVMemoryCache<V> m_memory;
    KVDiskCache m_disk;
};
