#pragma once

#include "app/AppResources.h"
#include "app/ZVTabBarController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"

#include <QTest>

#include <gtest/gtest.h>

// The shell as the program starts it: a new key window with the tab bar controller as its root.
inline ZVTabBarController *openShell(ui::Window *&window) {
    initAppResources();
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    window = new ui::Window;
    ui::Application::shared().setDelegateWindow(window);
    auto *shell = new ZVTabBarController(window);
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    ui::Screen::mainScreen().show();
    return shell;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { shell = openShell(window); }
    void TearDown() override { delete window; }

    ui::Window *window = nullptr;
    ZVTabBarController *shell = nullptr;
};
