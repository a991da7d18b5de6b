#include "app/push/ZVRedNotify.h"

ZV_RECORD_CLASS(ZVRedNotify, nullptr, zvField(&ZVRedNotify::m_notify_broadcast, "notify_broadcast"),
                zvField(&ZVRedNotify::m_notify_sys, "notify_sys"),
                zvField(&ZVRedNotify::m_notify_sysandbroadcast, "notify_sysandbroadcast"))

void ZVRedNotify::setNotify_broadcast(qint64 value) {
    if (m_notify_broadcast == value)
        return;
    m_notify_broadcast = value;
    emit notify_broadcastChanged();
}

void ZVRedNotify::setNotify_sys(qint64 value) {
    if (m_notify_sys == value)
        return;
    m_notify_sys = value;
    emit notify_sysChanged();
}

void ZVRedNotify::setNotify_sysandbroadcast(qint64 value) {
    if (m_notify_sysandbroadcast == value)
        return;
    m_notify_sysandbroadcast = value;
    emit notify_sysandbroadcastChanged();
}
