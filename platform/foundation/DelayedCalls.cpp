#include "platform/foundation/DelayedCalls.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

// The real clock's time for calls that wait in real time, apart from Clock: a manual clock a test
// installs later must not move them.
qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using DueQueue = std::multimap<qint64, quint64>; // real due time -> call id

struct Entry {
    QPointer<QObject> owner;
    const QObject *ownerKey = nullptr;
    QString name;
    qint64 dueNs = 0;
    std::function<void()> fn;
    bool realTime = false;
    DueQueue::iterator due; // real-time calls only
};

class Scheduler : public QObject {
    static QTimer *makeTimer(Scheduler *self) {
        auto *timer = new QTimer(self);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, self, [self] { self->runDue(); });
        return timer;
    }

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
            // One system timer for every call: the event loop's timer list is searched from end to
            // end at each start and stop, so a timer per call made a flood of calls (a chat line
            // each) cost the square of their number, and the main thread took no more input.
            e.realTime = true;
            const qint64 wait = qint64(std::min(seconds, 2.0e6) * 1e9);
            e.due = m_due.emplace(steadyNs() + wait, id);
        }
        const bool first = e.realTime && e.due == m_due.begin();
        watchOwner(owner);
        m_entries.emplace(id, std::move(e));
        if (first)
            arm();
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
                if (it->second.realTime || it->second.dueNs > targetNs)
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
        if (it->second.realTime)
            m_due.erase(it->second.due); // the timer, if it was this call's, finds the next one
        return m_entries.erase(it);
    }

    // The timer for the earliest real-time call.
    void arm() {
        if (m_due.empty()) {
            m_timer->stop();
            return;
        }
        const qint64 waitNs = std::max<qint64>(0, m_due.begin()->first - steadyNs());
        m_timer->start(
            int(std::min<qint64>((waitNs + 999'999) / 1'000'000, std::numeric_limits<int>::max())));
    }

    // Runs the calls due by now, in due order (ties in scheduling order). A call they schedule
    // runs at a later turn of the event loop, even without a delay, so input is never held up.
    void runDue() {
        const qint64 now = steadyNs();
        std::vector<quint64> due; // taken before any runs: what they schedule waits for the next turn
        for (auto it = m_due.begin(); it != m_due.end() && it->first <= now; ++it)
            due.push_back(it->second);
        for (quint64 id : due)
            fire(id);
        arm();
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
    DueQueue m_due;
    QTimer *m_timer = makeTimer(this);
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
