#pragma once

#include "app/ZVBaseViewController.h"

// The home screen, root of the first tab. Its content comes with the home screen's own work.
class ZVHomeViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVHomeViewController(QObject *parent = nullptr);
};
