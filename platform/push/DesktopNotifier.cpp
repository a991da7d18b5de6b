/*
 * Sends notifications over the session bus and runs a callback when one is clicked. show() sends
 * the message built by notifyMessage() without waiting; the reply brings the id under which the
 * callback is kept, while m_order records the age of the entries. The service's signals later
 * bring that id back: the default action takes the callback out and runs it, a close discards it.
 */
#include "platform/push/DesktopNotifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPointer>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr int kIconSize = 64;

// The desktop notification service's "image-data" hint: a picture as raw RGBA rows.
struct NotificationImage {
    QImage image; // RGBA8888
};

QDBusArgument &operator<<(QDBusArgument &arg, const NotificationImage &icon) {
    arg.beginStructure();
    // The receiver relies on this order: width, height, bytes per row, alpha, bits per sample,
    // channels, pixels. A 64 by 64 picture has rows of 256 bytes and 16384 bytes in all.
    arg << icon.image.width() << icon.image.height() << int(icon.image.bytesPerLine()) << true << 8 << 4
        << QByteArray(reinterpret_cast<const char *>(icon.image.constBits()), int(icon.image.sizeInBytes()));
    arg.endStructure();
    return arg;
}

// Registering the type with QtDBus takes a reader as well as a writer.
const QDBusArgument &operator>>(const QDBusArgument &arg, NotificationImage &) {
    return arg; // only ever sent
}

} // namespace

Q_DECLARE_METATYPE(NotificationImage)

DesktopNotifier &DesktopNotifier::shared() {
    static DesktopNotifier *notifier = new DesktopNotifier(QCoreApplication::instance());
    return *notifier;
}

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

// True means only that the call went out; an error from the service comes later and leaves the
// callback unkept.
bool DesktopNotifier::show(const QString &title, const QString &body, std::function<void()> onClick) {
    // No round trip to ask for the service first: that would wait on the bus on the main thread.
    // Without a service the call below simply comes back with an error.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Done before the call is sent, so that a click finds a listener. If either connection fails
    // the flag stays false and the next show() tries again.
    if (!m_subscribed) {
        m_subscribed = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                   SLOT(onActionInvoked(quint32, QString))) &&
                       bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                   SLOT(onNotificationClosed(quint32, quint32)));
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notifyMessage(title, body)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onClick = std::move(onClick)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<quint32> reply = *w;
                if (reply.isError() || !onClick)
                    return;
                const quint32 id = reply.value();
                // At the limit the oldest callback makes room; a click on its notification then
                // does nothing.
                if (m_order.size() >= kMaxPending)
                    m_actions.remove(m_order.takeFirst());
                m_actions.insert(id, onClick);
                m_order.append(id);
            });
    return true;
}

QDBusMessage DesktopNotifier::notifyMessage(const QString &title, const QString &body) {
    // The type must be registered before a message carrying it is sent; the static does this once.
    static const QMetaType registered = qDBusRegisterMetaType<NotificationImage>();
    Q_UNUSED(registered);
    QVariantMap hints;
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        // The conversion yields the four 8-bit channels that the writer above declares.
        const QImage image = icon.pixmap(kIconSize).toImage().convertToFormat(QImage::Format_RGBA8888);
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(NotificationImage{image}));
    }
    // The id 0 replaces no earlier notification, and the final -1 leaves the display time to the
    // service.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The body is plain text: the service may read markup in it, so it is escaped.
    call << QGuiApplication::applicationDisplayName() << quint32(0) << QString() << title
         << body.toHtmlEscaped() << QStringList{kDefaultAction, QStringLiteral("打开")} << hints
         << qint32(-1);
    return call;
}

void DesktopNotifier::activate(quint32 id) {
    m_order.removeOne(id);
    // The entry is taken out before its callback runs, so a repeated click or the close that
    // follows finds nothing. An unknown id gives an empty function and is ignored.
    if (std::function<void()> action = m_actions.take(id))
        action();
}

void DesktopNotifier::onActionInvoked(quint32 id, const QString &actionKey) {
    if (actionKey == kDefaultAction)
        activate(id);
}

void DesktopNotifier::onNotificationClosed(quint32 id, quint32) {
    m_order.removeOne(id);
    m_actions.remove(id);
}
