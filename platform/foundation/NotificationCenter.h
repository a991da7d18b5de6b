#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

struct Notification {
    QString name;
    QPointer<QObject> object; // the sender, when the poster named one
    QVariant value;           // a value carried as the notification's object (a dictionary, a number)
    QVariantMap userInfo;
};

// Named broadcasts between parts of the program that do not know each other. Observers run
// on the main thread, in the order they registered, and are removed when their context
// object dies. A post from another thread is delivered on the main thread.
class NotificationCenter : public QObject {
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Observe `name`; with a sender, only notifications posted by that object.
    quint64 addObserver(QObject *context, const QString &name, Handler handler,
                        const QObject *sender = nullptr);
    void removeObserver(const QObject *context);
    void removeObserver(const QObject *context, const QString &name);
    void removeObserverById(quint64 id);

    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});
    // Posts with a value as the notification's object instead of a sender. Observers that named a
    // sender do not hear it.
    void postValue(const QString &name, const QVariant &value, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;
    int observerCount() const; // of every name

private:
    NotificationCenter();
    void dispatch(const Notification &n);
    void deliver(const Notification &n);
    void watch(QObject *context);

    struct Observer {
        quint64 id = 0;
        QPointer<QObject> context;
        const QObject *contextKey = nullptr;
        QString name;
        const QObject *sender = nullptr;
        Handler handler;
    };
    std::vector<Observer> m_observers; // in registration order
    QHash<const QObject *, QMetaObject::Connection> m_watched;
    quint64 m_nextId = 0;
};
