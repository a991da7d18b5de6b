#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QDBusMessage;

// Notifications on the desktop while the program is not in front: the freedesktop
// notification service over the session bus. Where there is no session bus, or no service
// on it, nothing is shown. A click on a notification runs its action once. Each names the
// program by its display name and desktop file, and carries the application's window icon
// (when it has one) as image data, so no icon file needs installing.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static DesktopNotifier &shared();
    explicit DesktopNotifier(QObject *parent = nullptr);

    // Sends the notification without waiting; answers false when there is no session bus. Where
    // no service runs on the bus, nothing is shown.
    virtual bool show(const QString &title, const QString &body, std::function<void()> onClick);

    // The call that shows a notification (the bus's Notify with its arguments).
    static QDBusMessage notifyMessage(const QString &title, const QString &body);

protected:
    void activate(quint32 id);

private slots:
    void onActionInvoked(quint32 id, const QString &actionKey);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    static constexpr qsizetype kMaxPending = 32; // clicks kept for notifications still shown
    QHash<quint32, std::function<void()>> m_actions;
    QList<quint32> m_order;
    bool m_subscribed = false;
};
