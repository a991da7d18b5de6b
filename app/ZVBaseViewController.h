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

// Base of the app's screens: portrait and both landscapes, and turning only for a live room shown
// full screen with a stream wider than high.
class ZVBaseViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit ZVBaseViewController(QObject *parent = nullptr);

    unsigned supportedInterfaceOrientations() override; // 26
    bool shouldAutorotate() override;

    // Whether the live room lets the screens turn; the room installs it (its screen state is the
    // room's). Until then nobody may turn.
    static void setAutorotationRule(std::function<bool()> rule);
    static bool autorotationAllowed();
};
