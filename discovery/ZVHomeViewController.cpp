#include "discovery/ZVHomeViewController.h"

ZVHomeViewController::ZVHomeViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("首页"));
}
