#pragma once

class QApplication;

namespace launch {
struct HandOff;
}

// The client itself, run by main() (app/main.cpp) once the application object is made: the launch
// options, one client per user, the app delegate's launch and the event loop. It lives in the
// program's library, which main() loads while the application object connects to the display, or
// after it has shown the launch screen (`handOff`, app/LaunchScreen.h), which the shell then
// replaces.
extern "C" int zorvClientMain(QApplication &app, launch::HandOff *handOff);
