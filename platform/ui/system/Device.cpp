/*
 * Keeps two orientations in step: the device's, which changes at once, and the interface's, which
 * follows only when the rules of the front screen agree. A turn stores the device orientation,
 * maps it to an interface orientation, checks the rules and lays the screen out again between the
 * will-change and did-change notifications. A refused turn is not lost:
 * attemptRotationToDeviceOrientation() tries again from the stored device orientation.
 */
#include "platform/ui/system/Device.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/system/Window.h"

namespace ui {

Device &Device::currentDevice() {
    static auto *d = new Device;
    return *d;
}

void Device::setOrientation(DeviceOrientation o) {
    if (o == m_orientation)
        return;
    m_orientation = o;
    const InterfaceOrientation target = interfaceFor(o);
    if (target != InterfaceOrientation::Unknown && target != Application::shared().statusBarOrientation() &&
        interfaceMayTurnTo(target))
        turnInterface(target);
    // Posted even when the interface was refused the turn or had no need of one.
    NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification, this);
}

void Device::rotateLeft() {
    // Indexed by the current DeviceOrientation code, 0 to 4: from Portrait (1) the left turns run
    // LandscapeLeft, PortraitUpsideDown, LandscapeRight and back to Portrait. Unknown (0) turns as
    // Portrait does.
    static const DeviceOrientation next[] = {
        DeviceOrientation::LandscapeLeft, DeviceOrientation::LandscapeLeft, DeviceOrientation::LandscapeRight,
        DeviceOrientation::PortraitUpsideDown, DeviceOrientation::Portrait};
    setOrientation(next[int(m_orientation)]);
}

void Device::rotateRight() {
    static const DeviceOrientation next[] = {
        DeviceOrientation::LandscapeRight, DeviceOrientation::LandscapeRight,
        DeviceOrientation::LandscapeLeft, DeviceOrientation::Portrait, DeviceOrientation::PortraitUpsideDown};
    setOrientation(next[int(m_orientation)]);
}

void Device::attemptRotationToDeviceOrientation() {
    const InterfaceOrientation target = interfaceFor(m_orientation);
    if (target != InterfaceOrientation::Unknown && target != Application::shared().statusBarOrientation() &&
        interfaceMayTurnTo(target))
        turnInterface(target);
}

bool Device::interfaceMayTurnTo(InterfaceOrientation o) const {
    if (o == InterfaceOrientation::Portrait)
        return true;
    // The question goes to the top-most presented screen; containers pass it on to the screen in front.
    ViewController *vc = Application::shared().rootViewController();
    if (!vc)
        return false;
    // A screen that is being dismissed has no say, so the walk stops at the one beneath it.
    while (vc->presentedViewController() && !vc->presentedViewController()->isBeingDismissed())
        vc = vc->presentedViewController();
    return vc->shouldAutorotate() && (vc->supportedInterfaceOrientations() & maskFor(o));
}

void Device::turnInterface(InterfaceOrientation o) {
    auto &center = NotificationCenter::defaultCenter();
    auto &app = Application::shared();
    const QVariantMap info{{kApplicationStatusBarOrientationUserInfoKey, int(o)}};
    center.post(kApplicationWillChangeStatusBarOrientationNotification, &app, info);
    app.setStatusBarOrientation(o);
    Screen::mainScreen().layoutForOrientation(o);
    // The keyboard takes its frame from the screen's bounds, so the layout above must come first.
    SystemKeyboard::shared().screenDidTurn();
    app.updateStatusBarAppearance();
    center.post(kApplicationDidChangeStatusBarOrientationNotification, &app, info);
}

void ViewController::attemptRotationToDeviceOrientation() {
    Device::currentDevice().attemptRotationToDeviceOrientation();
}

} // namespace ui
