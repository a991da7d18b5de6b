#pragma once

#include <functional>

class QWidget;

// Runs `work` on the main thread once `window` has first been shown on screen and the events of that
// moment are handled: for what the program wants early but not before its first frame.
void afterFirstFrame(QWidget *window, std::function<void()> work);
