#include "platform/foundation/DelayedCalls.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <map>

namespace {

struct Entry {
    QPointer<QObject> owner;
    const QObject *ownerKey = nullptr;
    QString name;
    qint64 dueNs = 0;
    std::function<void()> fn;
    QTimer *timer = nullptr; // real-time mode only
};

class Scheduler : public QObject {
public:
    static Scheduler &instance() {
        static Scheduler *s = [] {
            auto *sched = new Scheduler;
            if (QCoreApplication::instance())
                sched->moveToThread(QCoreApplication::instance()->thread());
            return sched;
        }();
        return *s;
    }

    void add(QObject *owner, double seconds, std::function<void()> fn, const QString &name) {
        if (!owner)
            return;
        if (!std::isfinite(seconds) || seconds < 0)
            seconds = 0;
        const quint64 id = ++m_nextId;
        Entry e;
        e.owner = owner;
        e.ownerKey = owner;
        e.name = name;
        e.dueNs = Clock::monotonicNs() + qint64(seconds * 1e9);
        e.fn = std::move(fn);
        if (!Clock::isManual()) {
            e.timer = new QTimer(this);
            e.timer->setSingleShot(true);
            e.timer->setTimerType(Qt::PreciseTimer);
            e.timer->setInterval(int(std::llround(std::min(seconds, 2.0e6) * 1000.0)));
            connect(e.timer, &QTimer::timeout, this, [this, id] { fire(id); });
            e.timer->start();
        }
        watchOwner(owner);
        m_entries.emplace(id, std::move(e));
    }

    void cancel(const QObject *owner, const QString *name) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.ownerKey == owner && (!name || it->second.name == *name))
                it = erase(it);
            else
                ++it;
        }
    }

    int pending(const QObject *owner, const QString &name) const {
        int n = 0;
        for (const auto &[id, e] : m_entries)
            if ((!owner || e.ownerKey == owner) && (name.isEmpty() || e.name == name) && e.owner)
                ++n;
        return n;
    }

    void advanceManual(ManualClock &clock, qint64 targetNs) {
        for (;;) {
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->second.timer || it->second.dueNs > targetNs)
                    continue;
                if (next == m_entries.end() || it->second.dueNs < next->second.dueNs)
                    next = it; // ties keep scheduling order: map is ordered by id
            }
            if (next == m_entries.end())
                break;
            if (next->second.dueNs > clock.monotonicNs())
                clock.setMonotonicNs(next->second.dueNs);
            fire(next->first);
        }
        if (targetNs > clock.monotonicNs())
            clock.setMonotonicNs(targetNs);
    }

private:
    std::map<quint64, Entry>::iterator erase(std::map<quint64, Entry>::iterator it) {
        if (it->second.timer) {
            it->second.timer->stop();
            it->second.timer->deleteLater();
        }
        return m_entries.erase(it);
    }

    void fire(quint64 id) {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return;
        QPointer<QObject> owner = it->second.owner;
        std::function<void()> fn = std::move(it->second.fn);
        erase(it);
        if (owner && fn)
            fn();
    }

    void watchOwner(QObject *owner) {
        if (m_watched.contains(owner))
            return;
        m_watched.insert(owner, connect(owner, &QObject::destroyed, this, [this, owner] {
                             m_watched.remove(owner);
                             cancel(owner, nullptr);
                         }));
    }

    std::map<quint64, Entry> m_entries;
    QHash<const QObject *, QMetaObject::Connection> m_watched;
    quint64 m_nextId = 0;
};

bool onMainThread() {
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void DelayedCalls::after(QObject *owner, double seconds, std::function<void()> fn, const QString &name) {
    if (onMainThread()) {
        Scheduler::instance().add(owner, seconds, std::move(fn), name);
        return;
    }
    QPointer<QObject> guard(owner);
    QMetaObject::invokeMethod(
        &Scheduler::instance(),
        [guard, seconds, fn = std::move(fn), name]() mutable {
            if (guard)
                Scheduler::instance().add(guard, seconds, std::move(fn), name);
        },
        Qt::QueuedConnection);
}

void DelayedCalls::cancel(const QObject *owner, const QString &name) {
    Scheduler::instance().cancel(owner, &name);
}

void DelayedCalls::cancelAll(const QObject *owner) {
    Scheduler::instance().cancel(owner, nullptr);
}

int DelayedCalls::pendingCount(const QObject *owner, const QString &name) {
    return Scheduler::instance().pending(owner, name);
}

void DelayedCalls::onMain(QObject *context, std::function<void()> fn) {
    QObject *target = context ? context : QCoreApplication::instance();
    if (!target)
        return;
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

void delayed_calls_detail::advanceManual(ManualClock &clock, qint64 targetNs) {
    Scheduler::instance().advanceManual(clock, targetNs);
}
