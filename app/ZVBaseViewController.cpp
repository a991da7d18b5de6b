#include "app/ZVBaseViewController.h"

namespace {
ZVAutorotationState &autorotationState() {
    static ZVAutorotationState state;
    return state;
}
} // namespace

ZVBaseViewController::ZVBaseViewController(QObject *parent) : ui::ViewController(parent) {}

unsigned ZVBaseViewController::supportedInterfaceOrientations() {
    return ui::MaskAllButUpsideDown;
}

bool ZVBaseViewController::shouldAutorotate() {
    return autorotationAllowed();
}

void ZVBaseViewController::setAutorotationState(ZVAutorotationState state) {
    autorotationState() = std::move(state);
}

bool ZVBaseViewController::autorotationAllowed() {
    const ZVAutorotationState &s = autorotationState();
    if (!s.isMiniStyle || !s.isTVPlayerActive || !s.isUrlsValid || !s.preferedFullScreenPattern)
        return false;
    return !s.isMiniStyle() && s.isTVPlayerActive() && s.isUrlsValid() && s.preferedFullScreenPattern() == 2;
}
