/*
 * Checks that turning the emulated device turns the interface only when the controller in front
 * permits it. Each test shows a controller tree, turns the shared device from code or by key, then
 * reads the outcome from the application, the screen and the view frames. Those objects are
 * shared, so each step starts from the orientation that the step before it left.
 */
#include "UiFixture.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/system/Notifications.h"

#include <QTest>

TEST_F(UiTest, TurnsOnlyWhenTheScreenInFrontAgreesAndLaysOutBeforeTelling) {
    auto *root = new LoggingController("root", &log);
    auto *nav = new ui::NavigationController(root);
    auto *tabs = new ui::TabBarController;
    tabs->setViewControllers({nav});
    show(tabs);
    auto &device = ui::Device::currentDevice();
    auto &app = ui::Application::shared();

    // Holds the root view's frame as it was when each notification arrived, which is how the order
    // of layout and posting becomes visible.
    QList<QRectF> seenBounds;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(
        &observer, ui::kDeviceOrientationDidChangeNotification,
        [&](const Notification &) { seenBounds << ui::frame(root->view()); });

    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::Portrait) << "the root screen refuses";
    EXPECT_EQ(seenBounds, (QList<QRectF>{QRectF(0, 0, 375, 667)})) << "the device change is posted anyway";

    // Without this step the device would already be in LandscapeLeft, and the turn below would be
    // no change.
    device.setOrientation(ui::DeviceOrientation::Portrait);
    // The question reaches the screen on top of the selected stack.
    auto *room = new LoggingController("room", &log, true);
    nav->pushViewController(room, false);
    EXPECT_TRUE(tabs->shouldAutorotate());
    seenBounds.clear();
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    // Device and interface name the landscape sides in opposite ways: the device's LandscapeLeft
    // is the interface's LandscapeRight.
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(ui::Screen::mainScreen().bounds(), QRectF(0, 0, 667, 375));
    EXPECT_EQ(seenBounds, (QList<QRectF>{QRectF(0, 0, 667, 375)})) << "laid out before the notification";
    EXPECT_TRUE(app.isStatusBarHidden());

    // Back to portrait is always allowed, even when the screen in front now refuses.
    room->setMayTurn(false);
    device.setOrientation(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(ui::frame(root->view()), QRectF(0, 0, 375, 667));

    // A rule that changes its mind later is asked again on request.
    device.setOrientation(ui::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    room->setMayTurn(true);
    // The device itself has been in LandscapeRight since the refused turn, so the request needs no
    // new orientation.
    ui::ViewController::attemptRotationToDeviceOrientation();
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
}

TEST_F(UiTest, TurnKeysRotateTheEmulatedDevice) {
    auto *root = new LoggingController("root", &log, true);
    show(root);
    auto &device = ui::Device::currentDevice();
    QTest::keyClick(&ui::Screen::mainScreen(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(device.orientation(), ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(ui::Screen::mainScreen().size(), QSize(667, 375));
    // The keys turn relative to the current position, so one step right undoes the step left.
    QTest::keyClick(&ui::Screen::mainScreen(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(device.orientation(), ui::DeviceOrientation::Portrait);
    EXPECT_EQ(ui::Screen::mainScreen().size(), QSize(375, 667));
}
