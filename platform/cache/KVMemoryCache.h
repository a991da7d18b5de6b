#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The memory layer of a key-value cache: a hash guarded by one mutex, so it serves any
// thread. Each entry carries a cost (its stored size) so the layer can report its total.
template <class V> class KVMemoryCache {
public:
    std::optional<V> object(const QString &key) const {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.cend())
            return std::nullopt;
        return it->value;
    }

    bool containsObject(const QString &key) const {
        QMutexLocker lock(&m_mutex);
        return m_entries.contains(key);
    }

    void setObject(const QString &key, V value, qint64 cost = 0) {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            m_totalCost += cost - it->cost;
            it->value = std::move(value);
            it->cost = cost;
            return;
        }
        m_entries.insert(key, Entry{std::move(value), cost});
        m_totalCost += cost;
    }

    void removeObject(const QString &key) {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        m_totalCost -= it->cost;
        m_entries.erase(it);
    }

    void removeAllObjects() {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
        m_totalCost = 0;
    }

    qint64 totalCost() const {
        QMutexLocker lock(&m_mutex);
        return m_totalCost;
    }
    qsizetype totalCount() const {
        QMutexLocker lock(&m_mutex);
        return m_entries.size();
    }

private:
    struct Entry {
        V value;
        qint64 cost = 0;
    };
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_totalCost = 0;
};
