// The client's start: this program links only Qt Widgets (and Qt's bus library, which Qt's GUI
// library loads anyway) and loads the program's library (and with it the libraries a bare window
// does not need) on a worker (app/LaunchLoad.h), then runs the client from it. When the shell's
// picture of the last start is there (app/LaunchScreen.h), it is shown as soon as the application
// object is made, and the program's own libraries load behind it; otherwise all is loaded while the
// application object connects to the display.
#include "app/ClientMain.h"
#include "app/LaunchLoad.h"
#include "app/LaunchOptions.h"
#include "app/LaunchScreen.h"
#include "app/router/SingleInstanceChannel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>

#include <atomic>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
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

// Runs the event loop until `done()`.
template <class Done> void processEventsUntil(QApplication &app, Done done) {
    while (!done())
        app.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv) {
    // Fontconfig reads its configuration (some sixty files) the first time a font is looked up,
    // which falls in the launch; read here, beside the application object's connection to the
    // display. Qt's own lookup then finds it ready (fontconfig makes it once, atomically).
    LaunchWorker fontConfiguration([] { FcInit(); });
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("zorv"));
    const std::string folder = programFolder();
    launch::HandOff handOff;
    handOff.snapshotPath = launch::snapshotPath();
    const bool mayShowLaunchScreen = opensWindow(argc, argv);
    // On a worker, bound at once (calls into the program then find their addresses resolved): the
    // X11 layer; the launch screen's picture, read from the disk (1 MB) while the application object
    // connects to the display; then, with a picture to show, Qt's libraries beside the application
    // object and the program's own two once the screen is asked for (in 20 starts a side: the launch
    // screen as soon as with the X11 layer alone first, the shell some 10 ms sooner; with all of it
    // first, the launch screen some 7 ms later); without one, all of it at once.
    void *program = nullptr;
    std::string loadError;
    const bool withX11 = launch::willUseX11(argc, argv);
    QByteArray pictureStorage;
    QImage picture;
    std::atomic<bool> pictureRead = false;
    std::atomic<bool> goOn = false;
    std::atomic<bool> loaded = false;
    QApplication *application = nullptr; // set before goOn
    LaunchWorker programLoad([&] {
        launch::loadProgram(folder, withX11, &loadError, launch::LoadStage::X11Platform);
        if (mayShowLaunchScreen) {
            handOff.identity = launch::buildIdentity(QString::fromStdString(folder + "/libzorvcorebase.so"));
            picture = launch::readSnapshot(handOff.snapshotPath, handOff.identity, &pictureStorage);
        }
        const bool launchScreen = !picture.isNull();
        pictureRead = true;
        pictureRead.notify_one();
        if (launchScreen) {
            launch::loadProgram(folder, false, &loadError, launch::LoadStage::QtLibraries);
            goOn.wait(false);
        }
        program = launch::loadProgram(folder, false, &loadError);
        loaded = true;
        if (launchScreen)
            QMetaObject::invokeMethod(
                application, [] {}, Qt::QueuedConnection); // wakes the loop below
    });
    const auto loadTheRest = [&goOn] {
        goOn = true;
        goOn.notify_one();
    };
    QApplication app(argc, argv);
    application = &app;
    // What desktop notifications and the window manager call the program.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorv"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zorv"));
    // The accessibility bridge connects to the session bus as the first window is made, and waits for
    // the connection (the bus's handshake; where no bus runs, the failed try to start one): made here
    // on a worker, beside the program's own start, it is ready when the bridge asks.
    LaunchWorker sessionBus([] { QDBusConnection::sessionBus(); });
    pictureRead.wait(false);
    const bool launchScreen = !picture.isNull();
    // The shell opens on the primary screen, at its pixel ratio (the highest of all screens would
    // never match a picture drawn on a lower one beside it, and the picture would be drawn anew at
    // every start).
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (launchScreen && screen && qFuzzyCompare(picture.devicePixelRatio(), screen->devicePixelRatio())) {
        handOff.screen = new launch::LaunchScreen(picture, pictureStorage);
        handOff.screen->show();
    }
    // Held by the launch screen alone, and gone with it.
    picture = QImage();
    pictureStorage.clear();
    handOff.snapshotCurrent = handOff.screen != nullptr;
    // As the window is asked for: the loads then run while the X server maps it and the screen is
    // drawn (in 20 starts a side, the launch screen came as soon, the shell some 10 ms sooner than
    // with the loads after the drawing).
    loadTheRest();
    if (launchScreen) {
        // The launch screen is drawn and answers the display (its exposures, a close) while the rest
        // loads.
        processEventsUntil(app, [&loaded] { return loaded.load(); });
        if (handOff.screen && handOff.screen->wasClosed())
            return 0;
    }
    programLoad.join();
    auto *run =
        program ? reinterpret_cast<decltype(&zorvClientMain)>(::dlsym(program, "zorvClientMain")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "zorv: the program's library did not load: %s\n",
                     program ? "no entry zorvClientMain" : loadError.c_str());
        return 1;
    }
    return run(app, &handOff);
}
