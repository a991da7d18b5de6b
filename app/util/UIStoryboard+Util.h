#pragma once

#include <QString>

#include <functional>

namespace ui {
class ViewController;
}

// Screens are built in code; a layout resource name and a class name find the screen's maker.
namespace UIStoryboardUtil {

using Factory = std::function<ui::ViewController *()>;

void registerViewController(const QString &storyboard, const QString &className, Factory make);
bool isRegistered(const QString &storyboard, const QString &className);
// A new screen, or nullptr (with a warning) when none is registered under these names.
ui::ViewController *instantiateViewControllerFrom(const QString &storyboard, const QString &className);

} // namespace UIStoryboardUtil
