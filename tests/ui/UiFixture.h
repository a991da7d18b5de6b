/*
 * Gives UI tests a window of their own and controllers whose appearance callbacks can be read back
 * as text. A test hands a controller to show, and as the window takes it through its cycle each
 * callback appends name and stage to the shared list. The device's orientation is process-wide, so
 * it is put back to portrait both before and after a test.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"

#include <QStringList>

#include <gtest/gtest.h>

// A controller that writes its cycle into a shared log.
class LoggingController : public ui::ViewController {
public:
    LoggingController(const QString &name, QStringList *log, bool mayTurn = false)
        : m_name(name), m_log(log), m_mayTurn(mayTurn) {
        setTitle(name);
    }
    bool shouldAutorotate() override { return m_mayTurn; }
    void setMayTurn(bool t) { m_mayTurn = t; }

protected:
    void viewDidLoad() override { *m_log << m_name + ":load"; }
    void viewWillAppear(bool) override { *m_log << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ":didDisappear"; }

private:
    QString m_name;
    // Borrowed and used without a null check: the list must outlive the controller.
    QStringList *m_log;
    bool m_mayTurn;
};

// A key window on the phone screen, portrait, for each test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
    }
    void TearDown() override {
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        delete window;
    }
    void show(ui::ViewController *root) {
        // The root becomes the window's child first, so deleting the window in TearDown takes it
        // along.
        root->setParent(window);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    ui::Window *window = nullptr;
    QStringList log;
};
