#pragma once

#include "app/net/ZVRecord.h"

#include <QObject>

// The red-dot counters. Badge views bind to them by property name, so every change is
// announced; the object is made once and never replaced.
class ZVRedNotify : public QObject, public ZVRecord {
    Q_OBJECT
    Q_PROPERTY(qint64 notify_broadcast READ notify_broadcast WRITE setNotify_broadcast NOTIFY
                   notify_broadcastChanged)
    Q_PROPERTY(qint64 notify_sys READ notify_sys WRITE setNotify_sys NOTIFY notify_sysChanged)
    Q_PROPERTY(qint64 notify_sysandbroadcast READ notify_sysandbroadcast WRITE setNotify_sysandbroadcast
                   NOTIFY notify_sysandbroadcastChanged)
    ZV_RECORD(ZVRedNotify)

public:
    ZVRedNotify() = default;

    qint64 notify_broadcast() const { return m_notify_broadcast; }
    qint64 notify_sys() const { return m_notify_sys; }
    qint64 notify_sysandbroadcast() const { return m_notify_sysandbroadcast; }
    void setNotify_broadcast(qint64 value);
    void setNotify_sys(qint64 value);
    void setNotify_sysandbroadcast(qint64 value);

signals:
    void notify_broadcastChanged();
    void notify_sysChanged();
    void notify_sysandbroadcastChanged();

private:
    qint64 m_notify_broadcast = 0;
    qint64 m_notify_sys = 0;
    qint64 m_notify_sysandbroadcast = 0;
};
