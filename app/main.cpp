#include "app/AppDelegate.h"
#include "app/AppResources.h"
#include "app/LaunchOptions.h"
#include "app/browser/ZVWebScreen.h"
#include "app/router/SingleInstanceChannel.h"

#include <QApplication>

#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <thread>

int main(int argc, char **argv) {
    // The in-app browser prepares the web engine when a page is first opened
    // (ZVBrowserModule): nothing of it is loaded before the first frame.

    // Fontconfig reads its configuration (some sixty files) the first time a font is looked up,
    // which falls in the launch; read here, beside the application object's connection to the
    // display. Qt's own lookup then finds it ready (fontconfig makes it once, atomically).
    std::jthread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("zorv"));

    QString error;
    if (!LaunchOptions::current().parse(QCoreApplication::arguments(), &error)) {
        std::fprintf(stderr, "zorv: %s\n", qPrintable(error));
        return 2;
    }
    initAppResources();

    // Addresses too long or too many are not handed on; say which, and let a second start's
    // exit status tell that not everything went.
    const QStringList refusals = LaunchOptions::current().refusedLaunchAddresses();
    for (const QString &refusal : refusals)
        std::fprintf(stderr, "zorv: %s\n", qPrintable(refusal));

    // One client per user and stand-in service: a second start hands its launch addresses to
    // the first. The desktop's scheme handler starts the client without --services, so the
    // first client also answers on the plain socket while no other does.
    const QJsonObject services = LaunchOptions::current().services();
    SingleInstanceChannel instance(SingleInstanceChannel::defaultSocketPath(services));
    if (instance.sendToRunningInstance(LaunchOptions::current().launchAddresses()))
        return refusals.isEmpty() ? 0 : 3;
    instance.listen();
    SingleInstanceChannel desktop(SingleInstanceChannel::defaultSocketPath());
    if (!services.isEmpty() && !desktop.isAnswering())
        desktop.listen();

    AppDelegate &delegate = AppDelegate::instance();
    delegate.applicationDidFinishLaunchingWithOptions({});
    ZVWebScreen::installInRouter();
    for (const QString &address : LaunchOptions::current().launchAddresses())
        delegate.applicationOpenURL(address);
    for (SingleInstanceChannel *channel : {&instance, &desktop}) {
        QObject::connect(channel, &SingleInstanceChannel::addressReceived, &delegate,
                         [&delegate](const QString &address) { delegate.applicationOpenURL(address); });
        QObject::connect(channel, &SingleInstanceChannel::activationRequested, &delegate, [&delegate] {
            if (QWidget *screen = delegate.window() ? delegate.window()->window() : nullptr) {
                screen->showNormal();
                screen->raise();
                screen->activateWindow();
            }
        });
    }
    return app.exec();
}
