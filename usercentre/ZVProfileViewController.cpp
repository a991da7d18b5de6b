#include "usercentre/ZVProfileViewController.h"

ZVProfileViewController::ZVProfileViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("我的"));
}
