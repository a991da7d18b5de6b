#pragma once

#include "platform/ui/system/Orientation.h"

#include <QObject>

namespace ui {

// The emulated device's orientation. A turn (from the keys of the phone window, or forced by a
// screen) asks the autorotation rule of the screen in front; when it agrees the window is laid out
// again for the new interface orientation (667 x 375 in landscape) and only then is the change posted,
// so handlers read the new orientation and the new bounds. Turning back to portrait is always
// allowed, so the app can never stay stuck in landscape.
class Device : public QObject {
    Q_OBJECT
public:
    static Device &currentDevice();

    DeviceOrientation orientation() const { return m_orientation; }
    void setOrientation(DeviceOrientation o);
    void rotateLeft();  // counter-clockwise, as a simulator's rotate left
    void rotateRight(); // clockwise

    // Makes the interface follow the device again if the rules allow it now.
    void attemptRotationToDeviceOrientation();

private:
    Device() = default;
    bool interfaceMayTurnTo(InterfaceOrientation o) const;
    void turnInterface(InterfaceOrientation o);
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
};

} // namespace ui
