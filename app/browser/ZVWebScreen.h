#pragma once

#include <QString>

#include <functional>

namespace ui {
class ViewController;
}

// The one place screens get a web page screen from: the in-app browser on the address, or, in a
// build without the browser (or when its module cannot be loaded), a titled placeholder naming
// the address.
namespace ZVWebScreen {
ui::ViewController *make(const QString &url);
// Tests put their own screens in place of the browser's (none: the browser again).
void setMakerForTesting(std::function<ui::ViewController *(const QString &url)> maker);
// Makes the router open web pages (jump type "90") in this screen; the program calls it at start.
void installInRouter();
} // namespace ZVWebScreen
