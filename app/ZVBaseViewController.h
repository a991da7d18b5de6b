#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <functional>

// The paged container calls these on pages that implement them.
class ZVPageViewControllerProtocol {
public:
    virtual ~ZVPageViewControllerProtocol() = default;
    virtual void willShowSubController() {}
    virtual void willDisapearSubController() {}
};

// The live room's screen state as the autorotation rule reads it, one question at a time and in the
// rule's order. The screen-state holder installs its answers at start-up; until then nobody may turn.
struct ZVAutorotationState {
    std::function<bool()> isMiniStyle;
    std::function<bool()> isTVPlayerActive;
    std::function<bool()> isUrlsValid;
    std::function<qint64()> preferedFullScreenPattern;
};

// Base of the app's screens: portrait and both landscapes, and turning only for a live room shown
// full screen with a stream wider than high.
class ZVBaseViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit ZVBaseViewController(QObject *parent = nullptr);

    unsigned supportedInterfaceOrientations() override; // 26
    bool shouldAutorotate() override;

    static void setAutorotationState(ZVAutorotationState state);
    static bool autorotationAllowed();
};
