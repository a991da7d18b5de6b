#pragma once

#include "app/ZVBaseViewController.h"

// The user's own screen, root of the fourth tab.
class ZVProfileViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVProfileViewController(QObject *parent = nullptr);

    // Opens the settings screen on this tab's stack.
    void settingsBtnClick();
    // Pushes the recharge screen.
    void rechargeBtnClick();
};
