// The client's start: this program links only Qt Widgets (and Qt's bus library, which Qt's GUI
// library loads anyway) and loads the program's library (and with it the libraries a bare window
// does not need) on a worker while the application object connects to the display
// (app/LaunchLoad.h), then runs the client from it.
#include "app/ClientMain.h"
#include "app/LaunchLoad.h"

#include <QApplication>
#include <QDBusConnection>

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

} // namespace

int main(int argc, char **argv) {
    // Fontconfig reads its configuration (some sixty files) the first time a font is looked up,
    // which falls in the launch; read here, beside the application object's connection to the
    // display. Qt's own lookup then finds it ready (fontconfig makes it once, atomically).
    LaunchWorker fontConfiguration([] { FcInit(); });
    // Bound at once, on the worker: calls into the program then find their addresses resolved.
    void *program = nullptr;
    std::string loadError;
    const bool withX11 = launch::willUseX11(argc, argv);
    LaunchWorker programLoad([withX11, &program, &loadError] {
        program = launch::loadProgram(programFolder(), withX11, &loadError);
    });
    QApplication app(argc, argv);
    // The accessibility bridge connects to the session bus as the first window is made, and waits for
    // the connection (the bus's handshake; where no bus runs, the failed try to start one): made here
    // on a worker, beside the program's own start, it is ready when the bridge asks.
    LaunchWorker sessionBus([] { QDBusConnection::sessionBus(); });
    programLoad.join();
    auto *run =
        program ? reinterpret_cast<decltype(&zorvClientMain)>(::dlsym(program, "zorvClientMain")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "zorv: the program's library did not load: %s\n",
                     program ? "no entry zorvClientMain" : loadError.c_str());
        return 1;
    }
    return run(app);
}
