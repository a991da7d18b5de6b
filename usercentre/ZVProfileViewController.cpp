#include "usercentre/ZVProfileViewController.h"

#include "app/settings/ZVSettingsController.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/NavigationController.h"
#include "usercentre/ZVRechargeViewController.h"

ZVProfileViewController::ZVProfileViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("我的"));
    ZVSettingsController::registerScreens();
    navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(QStringLiteral("设置"), [this] { settingsBtnClick(); }));
    ZVRechargeViewController::registerScreens();
    navigationItem()->setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(QStringLiteral("充值"), [this] { rechargeBtnClick(); }));
}

void ZVProfileViewController::rechargeBtnClick() {
    ui::NavigationController *nav = navigationController();
    ui::ViewController *recharge = UIStoryboardUtil::instantiateViewControllerFrom(
        ZVRechargeViewController::kStoryboard, QStringLiteral("ZVRechargeViewController"));
    if (nav && recharge)
        nav->pushViewController(recharge, true);
    else
        delete recharge;
}

void ZVProfileViewController::settingsBtnClick() {
    ui::NavigationController *nav = navigationController();
    ui::ViewController *settings = UIStoryboardUtil::instantiateViewControllerFrom(
        QStringLiteral("ZVSettings"), QStringLiteral("ZVSettingsController"));
    if (nav && settings)
        nav->pushViewController(settings, true);
    else
        delete settings;
}
