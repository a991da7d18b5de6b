#include "discovery/ZVHotLivingViewController.h"

ZVHotLivingViewController::ZVHotLivingViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("直播"));
}
