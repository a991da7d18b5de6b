#include "app/ClientMain.h"

#include "app/AppDelegate.h"
#include "app/AppResources.h"
#include "app/LaunchHandOff.h"
#include "app/LaunchOptions.h"
#include "app/ZVTabBarController.h"
#include "app/browser/ZVWebScreen.h"
#include "app/router/SingleInstanceChannel.h"
#include "app/util/AfterFirstFrame.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/views/Images.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long after the first frame the home screen is taken to have settled: its replies read, its
// pictures downloaded, decoded and blurred.
constexpr double kSettleAfterFirstFrame_s = 10;

int quitSignalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitSignalPipe[0], &byte, 1);
}

// Ctrl+C in the terminal (scripts/run) and the session's SIGTERM end the program the way closing
// its window does: the event loop ends, the application is told it terminates, and the browser's
// pages go before the web engine.
void quitOnSignals(QCoreApplication &app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitSignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(quitSignalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(quitSignalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int zorvClientMain(QApplication &app, launch::HandOff *handOff) {
    QString error;
    if (!LaunchOptions::current().parse(QCoreApplication::arguments(), &error)) {
        qCWarning(lcApp, "%s", qPrintable(error));
        return 2;
    }
    initAppResources();

    // Addresses too long or too many are not handed on; say which, and let a second start's
    // exit status tell that not everything went.
    const QStringList refusals = LaunchOptions::current().refusedLaunchAddresses();
    for (const QString &refusal : refusals)
        qCWarning(lcApp, "%s", qPrintable(refusal));

    // One client per user and stand-in service: a second start hands its launch addresses to
    // the first. The desktop's scheme handler starts the client without --services, so the
    // first client also answers on the plain socket while no other does.
    const QJsonObject services = LaunchOptions::current().services();
    SingleInstanceChannel instance(SingleInstanceChannel::defaultSocketPath(services));
    if (instance.sendToRunningInstance(LaunchOptions::current().launchAddresses()))
        return refusals.isEmpty() ? 0 : 3;
    ui::prepareImages(ZVTabBarController::launchImageNames());
    instance.listen();
    SingleInstanceChannel desktop(SingleInstanceChannel::defaultSocketPath());
    if (!services.isEmpty() && !desktop.isAnswering())
        desktop.listen();

    quitOnSignals(app);
    launch::placeShellAtLaunchScreen(*handOff);
    AppDelegate &delegate = AppDelegate::instance();
    delegate.applicationDidFinishLaunchingWithOptions({});
    ZVWebScreen::installInRouter();
    if (QWidget *screen = delegate.window() ? delegate.window()->window() : nullptr) {
        launch::takeOverFromLaunchScreen(screen, *handOff);
        // The icon (of the window and of desktop notifications) is drawn from its picture once the
        // first frame is out; once the first screen has settled, what its making freed goes back.
        afterFirstFrame(screen, [] {
            QApplication::setWindowIcon(QIcon(QStringLiteral(":/zorv.svg")));
            DelayedCalls::after(qApp, kSettleAfterFirstFrame_s, allocator::releaseFreedMemorySoon);
        });
    }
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
