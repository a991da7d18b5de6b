// Desktop notifications name the program by its display name and carry its icon.
#include "platform/push/DesktopNotifier.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(DesktopNotifier, NotificationsCarryTheDisplayNameTheDesktopEntryAndTheIcon) {
    // The display name, desktop file name and window icon belong to the whole application, so they
    // are put back at the end.
    const QString previousName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorv"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zorv"));
    QPixmap orange(32, 32);
    orange.fill(QColor(255, 172, 50));
    QGuiApplication::setWindowIcon(QIcon(orange));

    // Builds the D-Bus call without sending it, so no notification service is needed.
    const QDBusMessage call =
        DesktopNotifier::notifyMessage(QStringLiteral("开播啦"), QStringLiteral("<b>主播</b>"));
    const QList<QVariant> args = call.arguments();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(call.member(), QStringLiteral("Notify"));
    EXPECT_EQ(args[0].toString(), QStringLiteral("Zorv")); // app name: the display name
    EXPECT_EQ(args[3].toString(), QStringLiteral("开播啦"));
    // Notification bodies may be read as markup, so the brackets are escaped and the tags appear
    // as text.
    EXPECT_EQ(args[4].toString(), QStringLiteral("&lt;b&gt;主播&lt;/b&gt;")); // plain text
    const QVariantMap hints = args[6].toMap();
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("zorv"));
    EXPECT_TRUE(hints.contains(QStringLiteral("image-data")));

    QGuiApplication::setWindowIcon(QIcon());
    // With an empty window icon the hint is left out altogether, not sent empty.
    EXPECT_FALSE(
        DesktopNotifier::notifyMessage({}, {}).arguments()[6].toMap().contains(QStringLiteral("image-data")));
    QGuiApplication::setApplicationDisplayName(previousName);
    QGuiApplication::setDesktopFileName({});
}
