#pragma once

#include "app/ZVBaseViewController.h"

// The columns screen, root of the second tab.
class ZVHotActViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVHotActViewController(QObject *parent = nullptr);
};
