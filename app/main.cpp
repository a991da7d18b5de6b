#include "app/AppDelegate.h"
#include "app/AppResources.h"
#include "app/LaunchOptions.h"
#include "app/router/SingleInstanceChannel.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("zorv"));

    QString error;
    if (!LaunchOptions::current().parse(QCoreApplication::arguments(), &error)) {
        std::fprintf(stderr, "zorv: %s\n", qPrintable(error));
        return 2;
    }
    initAppResources();

    // One client per user: a second start hands its launch addresses to the first.
    SingleInstanceChannel instance(
        SingleInstanceChannel::defaultSocketPath(LaunchOptions::current().services()));
    if (instance.sendToRunningInstance(LaunchOptions::current().launchAddresses()))
        return 0;
    instance.listen();

    AppDelegate &delegate = AppDelegate::instance();
    delegate.applicationDidFinishLaunchingWithOptions({});
    for (const QString &address : LaunchOptions::current().launchAddresses())
        delegate.applicationOpenURL(address);
    QObject::connect(&instance, &SingleInstanceChannel::addressReceived, &delegate,
                     [&delegate](const QString &address) { delegate.applicationOpenURL(address); });
    QObject::connect(&instance, &SingleInstanceChannel::activationRequested, &delegate, [&delegate] {
        if (QWidget *screen = delegate.window() ? delegate.window()->window() : nullptr) {
            screen->showNormal();
            screen->raise();
            screen->activateWindow();
        }
    });
    return app.exec();
}
