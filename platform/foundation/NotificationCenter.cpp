/*
 * Keeps a list of observers and runs the handlers whose name matches a posted notification, and
 * whose sender matches too if they gave one. Both ways of posting build a Notification and go
 * through dispatch, which delivers at once on the center's own thread and queues the delivery
 * there from any other. The first registration for a context also hooks its destroyed signal,
 * which clears out its entries. The list has no lock, so adding and removing belong on the
 * center's thread.
 */
#include "platform/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

NotificationCenter::NotificationCenter() {
    // First use may come from a worker thread; the move makes the application's thread the one
    // that deliveries run on.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

NotificationCenter &NotificationCenter::defaultCenter() {
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

quint64 NotificationCenter::addObserver(QObject *context, const QString &name, Handler handler,
                                        const QObject *sender) {
    if (!context || !handler)
        return 0;
    Observer o;
    // Ids start at 1, so the 0 returned for a refused registration never names an observer.
    o.id = ++m_nextId;
    o.context = context;
    // The QPointer is already null when destroyed is emitted; the raw address still finds the
    // entries then.
    o.contextKey = context;
    o.name = name;
    o.sender = sender;
    o.handler = std::move(handler);
    m_observers.push_back(std::move(o));
    watch(context);
    return m_nextId;
}

void NotificationCenter::watch(QObject *context) {
    if (m_watched.contains(context))
        return;
    m_watched.insert(context, connect(context, &QObject::destroyed, this, [this, context] {
                         // Forgotten so that a new object at the same address gets a connection of
                         // its own.
                         m_watched.remove(context);
                         removeObserver(context);
                     }));
}

void NotificationCenter::removeObserver(const QObject *context) {
    std::erase_if(m_observers, [context](const Observer &o) { return o.contextKey == context; });
}

void NotificationCenter::removeObserver(const QObject *context, const QString &name) {
    std::erase_if(m_observers, [&](const Observer &o) { return o.contextKey == context && o.name == name; });
}

void NotificationCenter::removeObserverById(quint64 id) {
    std::erase_if(m_observers, [id](const Observer &o) { return o.id == id; });
}

int NotificationCenter::observerCount(const QString &name) const {
    return int(std::count_if(m_observers.begin(), m_observers.end(),
                             [&](const Observer &o) { return o.name == name && o.context; }));
}

int NotificationCenter::observerCount() const {
    return int(std::count_if(m_observers.begin(), m_observers.end(),
                             [](const Observer &o) { return bool(o.context); }));
}

void NotificationCenter::post(const QString &name, QObject *sender, const QVariantMap &userInfo) {
    dispatch(Notification{name, sender, {}, userInfo});
}

void NotificationCenter::postValue(const QString &name, const QVariant &value, const QVariantMap &userInfo) {
    dispatch(Notification{name, nullptr, value, userInfo});
}

void NotificationCenter::dispatch(const Notification &n) {
    if (QThread::currentThread() != thread()) {
        // The copy outlives the caller's notification. If the sender dies before delivery, its
        // pointer reads null and observers tied to a sender are passed over.
        QMetaObject::invokeMethod(
            this, [this, n] { deliver(n); }, Qt::QueuedConnection);
        return;
    }
    deliver(n);
}

void NotificationCenter::deliver(const Notification &n) {
    // Observers added while delivering wait for the next post; ones removed meanwhile are skipped.
    std::vector<quint64> ids;
    for (const Observer &o : m_observers)
        if (o.name == n.name && (!o.sender || o.sender == n.object.data()))
            ids.push_back(o.id);
    for (quint64 id : ids) {
        // Looked up afresh because a handler may change the list and invalidate iterators: with
        // ids 4, 5, 6, if 4 removes 5, only 6 still runs.
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [id](const Observer &o) { return o.id == id; });
        if (it == m_observers.end() || !it->context)
            continue;
        Handler h = it->handler; // the handler may remove itself
        h(n);
    }
}
