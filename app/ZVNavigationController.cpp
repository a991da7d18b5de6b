/*
 * Dresses a navigation stack as its view loads and then adjusts screens as they are pushed or
 * shown. It acts as its own delegate, so the will-show callback arrives at the same object that
 * holds the stack. Status bar values come from the visible screen, while the child-controller
 * queries name the top of the stack.
 */
#include "app/ZVNavigationController.h"

#include "app/AppResources.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/views/Images.h"

ZVNavigationController::ZVNavigationController(ui::ViewController *root, QObject *parent)
    : ui::NavigationController(root, parent) {
    initAppResources();
}

QString ZVNavigationController::backImageName() {
    return QStringLiteral("nav_back_black");
}

void ZVNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    // Without this the will-show method below would not be called through the delegate, and back
    // buttons would keep their titles.
    setDelegate(this);
    const QPixmap back = ui::imageNamed(backImageName());
    navigationBar()->setBackIndicatorImage(back);
    navigationBar()->setBackIndicatorTransitionMaskImage(back);
}

void ZVNavigationController::pushViewController(ui::ViewController *vc, bool animated) {
    // On an empty stack vc becomes the root and keeps the tab bar; from the second screen on it is
    // hidden. The flag is set first so that the base class push already finds it.
    if (vc && !viewControllers().isEmpty())
        vc->setHidesBottomBarWhenPushed(true);
    ui::NavigationController::pushViewController(vc, animated);
}

ui::StatusBarStyle ZVNavigationController::preferredStatusBarStyle() {
    ui::ViewController *vc = visibleViewController();
    // If the visible controller were this one, asking it would re-enter this method without end;
    // that case and null go to the base class. The two methods below guard the same way.
    return vc && vc != this ? vc->preferredStatusBarStyle()
                            : ui::NavigationController::preferredStatusBarStyle();
}

bool ZVNavigationController::prefersStatusBarHidden() {
    ui::ViewController *vc = visibleViewController();
    return vc && vc != this ? vc->prefersStatusBarHidden()
                            : ui::NavigationController::prefersStatusBarHidden();
}

ui::StatusBarAnimation ZVNavigationController::preferredStatusBarUpdateAnimation() {
    ui::ViewController *vc = visibleViewController();
    return vc && vc != this ? vc->preferredStatusBarUpdateAnimation()
                            : ui::NavigationController::preferredStatusBarUpdateAnimation();
}

ui::ViewController *ZVNavigationController::childViewControllerForStatusBarStyle() {
    return topViewController();
}

ui::ViewController *ZVNavigationController::childViewControllerForStatusBarHidden() {
    return topViewController();
}

void ZVNavigationController::navigationControllerWillShowViewController(ui::NavigationController *,
                                                                        ui::ViewController *vc, bool) {
    // Screens pushed above this one show the back image alone.
    if (vc && viewControllers().contains(vc))
        vc->navigationItem()->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>(QString()));
}
