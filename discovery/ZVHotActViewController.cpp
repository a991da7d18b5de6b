#include "discovery/ZVHotActViewController.h"

ZVHotActViewController::ZVHotActViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("栏目"));
}
