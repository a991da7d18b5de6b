#pragma once

// What the client loads on a worker while its application object starts (app/main.cpp; with a
// launch screen to show, the program's own two libraries once that is asked for), kept in one place
// for the client and for the start-up benchmark's anchor that loads the same (bench/).
//
// The program's code is libzorvcorebase.so, with the libraries it needs and a bare window does not
// (its platform layer, Qt Network with its Kerberos, proxy and compression libraries, Qt SQL, SVG
// and WebSockets): linked to the program they would all be mapped and relocated before main(),
// each in turn. On X11 the worker first loads the application object's platform layer, ahead of
// the main thread's own load of it.
//
// The dynamic loader takes one lock for a whole dlopen(), and the application object's own loads
// (the platform plugin, the cursor library, the input context plugin) wait for it: loaded in one
// call, the program held it for some 20 ms, just when the platform plugin was wanted. So the
// worker loads the program's dependencies one by one, leaves first, and lets the lock go for a
// moment between them: a load of the main thread's waits one piece at most.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace launch {

// What the program's library needs and a bare window does not, in the order each finds its own
// dependencies loaded. A name this system lacks is passed over: the program's own load then
// brings in what it needs under another name.
constexpr const char *kDependencies[] = {
    "libkrb5.so.3",   "libgssapi_krb5.so.2", "libproxy.so.1",         "libQt6Network.so.6",
    "libQt6Sql.so.6", "libQt6Svg.so.6",      "libQt6WebSockets.so.6",
};

// The application object's X11 platform layer (some thirty libraries) and the cursor library it
// loads for the window's cursor: the main thread loaded them itself, in the midst of making the
// application object, as a bare window does. Loaded here first, ahead of it, its own loads find
// them loaded, and its CPU time to the first frame is a bare window's. Kept out of the loads the
// program's library resolves names against (RTLD_LOCAL), as the application object's own load
// keeps them.
constexpr const char *kX11Platform[] = {"libQt6XcbQpa.so.6", "libXcursor.so.1"};

// Whether the application object will take the X11 platform: asked for by an argument or
// QT_QPA_PLATFORM, or neither given on an X display outside a Wayland session (where Qt takes X11
// by default). A wrong yes costs only the platform layer's load; a wrong no, only the head start.
inline bool willUseX11(int argc, char **argv) {
    const auto isX11 = [](const char *name) { return std::strncmp(name, "xcb", 3) == 0; };
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return isX11(argv[i + 1]);
    }
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return isX11(platform);
    const char *display = std::getenv("DISPLAY");
    const char *session = std::getenv("XDG_SESSION_TYPE");
    return display && *display && !std::getenv("WAYLAND_DISPLAY") &&
           !(session && std::strcmp(session, "wayland") == 0);
}

// How far loadProgram() goes. The client takes all of it; the start-up benchmark's anchors also
// stop after the X11 layer or after Qt's libraries, to show what each part costs the first frame.
enum class LoadStage { X11Platform, QtLibraries, Program };

// Loads the program's library from `folder` piece by piece (see above); the handle of the last,
// or null with the loader's message in `error` (null without an error when `upTo` stops earlier).
inline void *loadProgram(const std::string &folder, bool withX11, std::string *error,
                         LoadStage upTo = LoadStage::Program) {
    const auto letOthersLoad = [] { std::this_thread::sleep_for(std::chrono::microseconds(100)); };
    if (withX11) {
        for (const char *piece : kX11Platform) {
            ::dlopen(piece, RTLD_NOW | RTLD_LOCAL);
            letOthersLoad();
        }
    }
    if (upTo == LoadStage::X11Platform)
        return nullptr;
    for (const char *dependency : kDependencies) {
        ::dlopen(dependency, RTLD_NOW | RTLD_GLOBAL);
        letOthersLoad();
    }
    if (upTo == LoadStage::QtLibraries)
        return nullptr;
    // The program's own two libraries look their names up among their own dependencies first: most
    // of their references are to themselves and to each other, which the process-wide order finds
    // only after the seventy-odd libraries of Qt and the system loaded before them (their loads
    // 1.5-2 ms faster). This program defines none of their names, and a name that several libraries
    // define once for the process (an inline function's static, a type's registration) is kept
    // unique by the loader.
    constexpr int kOwnLibrary = RTLD_NOW | RTLD_GLOBAL | RTLD_DEEPBIND;
    ::dlopen((folder + "/libzorvplatformbase.so").c_str(), kOwnLibrary);
    letOthersLoad();
    void *program = ::dlopen((folder + "/libzorvcorebase.so").c_str(), kOwnLibrary);
    if (!program)
        *error = ::dlerror();
    return program;
}

} // namespace launch
