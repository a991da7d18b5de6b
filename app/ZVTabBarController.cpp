/*
 * Builds the tab shell from a table of titles and image names: as the view loads, each row is
 * paired by index with a root screen and wrapped in its own navigation stack. The dot is made
 * later, when the shell appears, because its place depends on the tab bar's width. Its model comes
 * from a provider that is asked only when the dot is made, so the provider has to be installed
 * before then; a dot bound to null stays hidden.
 */
#include "app/ZVTabBarController.h"

#include "app/AppResources.h"
#include "app/ZVNavigationController.h"
#include "app/ZVRedBadgeView.h"
#include "discovery/ZVHomeViewController.h"
#include "discovery/ZVHotActViewController.h"
#include "discovery/ZVPageViewController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/views/Images.h"
#include "usercentre/ZVProfileViewController.h"

#include <iterator>

namespace {
// A function-local static is built on first use, so the setter works whatever the order of static
// initialisation.
std::function<QObject *()> &redNotifyProvider() {
    static std::function<QObject *()> provider;
    return provider;
}

struct Tab {
    const char *title;
    const char *image;
};
// The row order is the tab order and must match roots in viewDidLoad(); the static_assert there
// compares only the lengths.
constexpr Tab kTabs[] = {
    {"首页", "Menu_home"}, {"栏目", "Menu_column"}, {"直播", "Menu_broadcast"}, {"我的", "Menu_my"}};

// For example, "Menu_home" gives "Menu_home_sel"; both images must exist under these names.
QString selectedImage(const char *image) {
    return QString::fromLatin1(image) + QStringLiteral("_sel");
}
} // namespace

QStringList ZVTabBarController::launchImageNames() {
    QStringList names;
    for (const Tab &tab : kTabs)
        names << QString::fromLatin1(tab.image) << selectedImage(tab.image);
    // The first tab's stack: its back arrow and the home screen's bar.
    names << ZVNavigationController::backImageName() << ZVHomeViewController::navigationImageNames();
    return names;
}

ZVTabBarController::ZVTabBarController(QObject *parent) : ui::TabBarController(parent) {
    initAppResources();
}

void ZVTabBarController::setRedNotifyProvider(std::function<QObject *()> provider) {
    redNotifyProvider() = std::move(provider);
}

void ZVTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    ui::ViewController *const roots[] = {new ZVHomeViewController, new ZVHotActViewController,
                                         ZVPageViewController::createZVPageViewController(),
                                         new ZVProfileViewController};
    static_assert(std::size(roots) == std::size(kTabs));
    QList<ui::ViewController *> stacks;
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        const Tab &tab = kTabs[i];
        auto *nav = new ZVNavigationController(roots[i]);
        ui::TabBarItem item;
        item.title = QString::fromUtf8(tab.title);
        // Drawn in their own colours: the bar never tints them.
        item.image = ui::imageNamed(QString::fromLatin1(tab.image));
        item.selectedImage = ui::imageNamed(selectedImage(tab.image));
        item.titlePositionAdjustment = QPointF(0, -3);
        nav->setTabBarItem(item);
        stacks << nav;
    }
    setViewControllers(stacks);
    tabBar()->setTintColor(QColor(246, 146, 0));
}

void ZVTabBarController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    // One dot for the shell's whole life: the shell appears again after every modal screen, and a new
    // dot (and observation) each time would pile up.
    const qreal w = ui::bounds(tabBar()).width();
    // Four tabs take a quarter of the width each, and the dot starts 56% into the last one: for a
    // width of 400, x is 300 + 56 = 356.
    const QRectF frame(w * 0.25 * 3 + w * 0.25 * 0.56, 8.84, 8, 8);
    // The QPointer turns null if the tab bar deletes the dot, and the next appearance then makes a
    // new one.
    if (!m_redDot) {
        m_redDot = new ZVRedBadgeView(frame, tabBar());
        ui::setAutoresizingMask(m_redDot, ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
        m_redDot->show();
        QObject *counters = redNotifyProvider() ? redNotifyProvider()() : nullptr;
        m_redDot->bindValueOfModel(counters, QStringLiteral("notify_sysandbroadcast"));
    } else {
        // The width may have changed since the last appearance, so the dot is placed again while
        // its binding stays.
        m_redDot->setFrame(frame);
    }
    // Raised at each appearance, so that sibling widgets added to the bar since then do not cover
    // it.
    m_redDot->raise();
}

ui::ViewController *ZVTabBarController::childViewControllerForStatusBarStyle() {
    return selectedViewController();
}

ui::ViewController *ZVTabBarController::childViewControllerForStatusBarHidden() {
    return selectedViewController();
}
