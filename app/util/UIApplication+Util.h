#pragma once

namespace ui {
class Window;
}

// Helpers on the application object.
namespace UIApplicationUtil {

// The window toasts go on: the front-most window of exactly the normal level (alert and status-bar
// level windows are passed over), else the application delegate's window.
ui::Window *topValideWindow();

} // namespace UIApplicationUtil
