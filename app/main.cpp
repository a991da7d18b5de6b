// The client's start: this program links only Qt Widgets (with Qt D-Bus, which Qt Gui loads anyway)
// and the launch's library, and loads the program's library (and with it the libraries a bare
// window does not need) on a worker (app/LaunchLoad.h), then runs the client from it. When the
// shell's picture of the last start is there (app/LaunchScreen.h), it is shown as soon as the
// application object is made, and the program loads beside it; otherwise it loads while the
// application object connects to the display.
#include "app/ClientMain.h"
#include "app/LaunchLoad.h"
#include "app/LaunchOptions.h"
#include "app/LaunchScreen.h"
#include "app/router/SingleInstanceChannel.h"
#include "platform/foundation/Allocator.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QScreen>

#include <atomic>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Runs a piece of the launch on a thread of its own, joined at join() or when it goes out of scope.
// (Not a std::jthread: GCC 12 warns that its stop source "may be used uninitialized" in main.)
class LaunchWorker {
public:
    template <class F> explicit LaunchWorker(F &&work) : m_thread(std::forward<F>(work)) {}
    ~LaunchWorker() { join(); }
    LaunchWorker(const LaunchWorker &) = delete;
    LaunchWorker &operator=(const LaunchWorker &) = delete;
    void join() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// This program's folder (where the build puts the program's libraries and modules).
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program = length > 0 ? std::string(path, size_t(length)) : std::string();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

// Whether this start will show the client's window: its arguments are good and no client of the
// same stand-in service runs (to which it would hand them and end). Help and bad arguments are the
// program's to tell.
bool opensWindow(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "-?" || argument.startsWith("--help"))
            return false;
        arguments << QString::fromLocal8Bit(argument);
    }
    LaunchOptions options;
    return options.parse(arguments) &&
           !SingleInstanceChannel::answersAt(SingleInstanceChannel::defaultSocketPath(options.services()));
}

// Whether the session bus's address is given, as in a desktop session: connecting to it then forks
// no helper to look for one.
bool sessionBusGiven() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    return !address.isEmpty() && !address.contains("autolaunch:");
}

// Runs the event loop until `done()`.
template <class Done> void processEventsUntil(QApplication &app, Done done) {
    while (!done())
        app.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv) {
    allocator::tune();
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("zorv"));
    const std::string folder = programFolder();
    launch::HandOff handOff;
    handOff.snapshotPath = launch::snapshotPath();
    const bool mayShowLaunchScreen = opensWindow(argc, argv);
    // On one worker, beside the application object's start: the launch screen's picture (1 MB read
    // from the disk) and fontconfig's configuration (which the shell's first text would read), then
    // the program's library; with a picture to show, once the launch screen is about to be shown
    // (below).
    void *program = nullptr;
    std::string loadError;
    QByteArray pictureStorage;
    QImage picture;
    std::atomic<bool> pictureRead = false;
    std::atomic<bool> goOn = false;
    std::atomic<bool> connectBus = false; // set before goOn
    std::atomic<bool> loaded = false;
    QApplication *application = nullptr; // set before goOn
    LaunchWorker programLoad([&] {
        if (mayShowLaunchScreen) {
            handOff.identity = launch::buildIdentity(QString::fromStdString(folder + "/libzorvcorebase.so"));
            picture = launch::readSnapshot(handOff.snapshotPath, handOff.identity, launch::kPoints,
                                           &pictureStorage);
        }
        const bool launchScreen = !picture.isNull();
        pictureRead = true;
        pictureRead.notify_one();
        if (mayShowLaunchScreen)
            launch::readFontConfiguration();
        if (launchScreen)
            goOn.wait(false);
        // The session bus, which the launch screen's showing asks for (for the accessibility
        // bridge), connected here before the load rather than by the main thread: Qt D-Bus starts
        // its thread then, and a thread started while the loader holds its lock (the whole load)
        // waits for the load's end.
        if (connectBus)
            QDBusConnection::sessionBus();
        program = launch::loadProgram(folder, &loadError);
        loaded = true;
        if (launchScreen)
            QMetaObject::invokeMethod(
                application, [] {}, Qt::QueuedConnection); // wakes the loop below
    });
    QApplication app(argc, argv);
    application = &app;
    // What desktop notifications and the window manager call the program.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorv"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zorv"));
    pictureRead.wait(false);
    const bool launchScreen = !picture.isNull();
    // The shell opens on the primary screen, at its pixel ratio: a picture drawn at another is not
    // the size this screen asks for (and the shell keeps a new one).
    const QScreen *screen = QGuiApplication::primaryScreen();
    const bool showLaunchScreen =
        launchScreen && screen && qFuzzyCompare(picture.devicePixelRatio(), screen->devicePixelRatio());
    // With the bus's address given, the worker connects to it and loads the program while the launch
    // screen is shown and drawn; otherwise it loads once the launch screen is shown (a helper forked
    // to find the bus while the worker allocates could hang, see below).
    if (showLaunchScreen && sessionBusGiven()) {
        connectBus = true;
        goOn = true;
        goOn.notify_one();
    }
    if (showLaunchScreen) {
        handOff.screen = new launch::LaunchScreen(picture, pictureStorage);
        handOff.screen->show();
    }
    // Held by the launch screen alone, and gone with it.
    picture = QImage();
    pictureStorage.clear();
    handOff.snapshotCurrent = handOff.screen != nullptr;
    goOn = true;
    goOn.notify_one();
    if (launchScreen) {
        // The launch screen is drawn and answers the display (its exposures, a close) while the
        // program loads; once it is drawn, the shell's fonts are made ready meanwhile.
        processEventsUntil(app,
                           [&] { return loaded.load() || !handOff.screen || handOff.screen->painted(); });
        if (!loaded.load() && !(handOff.screen && handOff.screen->wasClosed()))
            launch::prepareShellFonts();
        processEventsUntil(app, [&loaded] { return loaded.load(); });
        if (handOff.screen && handOff.screen->wasClosed())
            return 0;
    }
    programLoad.join();
    // The accessibility bridge connects to the session bus when it is first asked for (with a launch
    // screen, as that was shown: while the worker loaded where the bus's address is given, while it
    // waited otherwise). Where no bus is known, the bus library forks a helper to look for one, and a
    // child forked while another thread allocates can hang on the allocator's lock (glibc's debug
    // allocator), and the start with it: asked here, while no other thread of the start runs, not as
    // the shell is built beside its picture workers.
    QAccessible::isActive();
    auto *run =
        program ? reinterpret_cast<decltype(&zorvClientMain)>(::dlsym(program, "zorvClientMain")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "zorv: the program's library did not load: %s\n",
                     program ? "no entry zorvClientMain" : loadError.c_str());
        return 1;
    }
    return run(app, &handOff);
}
