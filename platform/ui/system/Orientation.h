#pragma once

namespace ui {

// The phone's codes, kept because handlers compare them with the phone's numbers.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3
};

// Masks: 1 << interface orientation code.
enum InterfaceOrientationMask : unsigned {
    MaskPortrait = 1 << 1,
    MaskPortraitUpsideDown = 1 << 2,
    MaskLandscapeLeft = 1 << 4,
    MaskLandscapeRight = 1 << 3,
    MaskLandscape = MaskLandscapeLeft | MaskLandscapeRight,
    MaskAllButUpsideDown = MaskPortrait | MaskLandscape, // 26
    MaskAll = MaskAllButUpsideDown | MaskPortraitUpsideDown,
};

inline unsigned maskFor(InterfaceOrientation o) {
    return 1u << unsigned(o);
}
inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline bool isLandscape(DeviceOrientation o) {
    return o == DeviceOrientation::LandscapeLeft || o == DeviceOrientation::LandscapeRight;
}
// With the device turned left the interface turns right to stay upright, and the other way round.
inline InterfaceOrientation interfaceFor(DeviceOrientation d) {
    switch (d) {
    case DeviceOrientation::Portrait:
        return InterfaceOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown:
        return InterfaceOrientation::PortraitUpsideDown;
    case DeviceOrientation::LandscapeLeft:
        return InterfaceOrientation::LandscapeRight;
    case DeviceOrientation::LandscapeRight:
        return InterfaceOrientation::LandscapeLeft;
    case DeviceOrientation::Unknown:
        break;
    }
    return InterfaceOrientation::Unknown;
}

enum class StatusBarStyle { Default = 0, LightContent = 1 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

} // namespace ui
