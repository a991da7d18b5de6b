#pragma once

#include "app/ZVBaseViewController.h"

// The hot list, root of the third tab.
class ZVHotLivingViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVHotLivingViewController(QObject *parent = nullptr);
};
