#pragma once

#include "app/AppResources.h"
#include "app/ZVTabBarController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

#include <QTest>

#include <gtest/gtest.h>

// The shell as the program starts it: a key window with the tab bar controller as its root.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        initAppResources();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
        shell = new ZVTabBarController(window);
        window->setRootViewController(shell);
        window->makeKeyAndVisible();
        ui::Screen::mainScreen().show();
    }
    void TearDown() override { delete window; }

    ui::Window *window = nullptr;
    ZVTabBarController *shell = nullptr;
};
