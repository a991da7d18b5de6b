/*
 * Keeps a list of child controllers and shows the selected one's view under a tab bar. A tap
 * travels from the bar's itemTapped to setSelectedIndex, which swaps the views, tells both
 * controllers about appearing and disappearing, and sets the bar's highlight. The view is loaded
 * lazily, so tabs and selection can be set before it exists; loadView then catches up from m_tabs
 * and m_selected.
 */
#include "platform/ui/controllers/TabBarController.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Rotation_IOS6.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/views/View.h"

namespace ui {

TabBarController::TabBarController(QObject *parent) : ViewController(parent) {}

void TabBarController::loadView() {
    auto *v = new LayoutView;
    v->setBackgroundColor(Qt::white);
    // Must precede the calls below that use view(): with no view set, it would run loadView again.
    setView(v);
    m_tabBar = new TabBar(v);
    v->onLayout = [this] { layout(); };
    connect(m_tabBar, &TabBar::itemTapped, this, [this](int i) {
        if (i == m_selected) {
            if (auto *nav = qobject_cast<NavigationController *>(selectedViewController()))
                nav->popToRootViewControllerAnimated(true);
            return;
        }
        setSelectedIndex(i);
    });
    refreshItems();
    if (ViewController *vc = selectedViewController()) {
        QWidget *tv = vc->view();
        tv->setParent(v);
        tv->show();
    }
    updateTabBarVisibility();
    layout();
}

TabBar *TabBarController::tabBar() {
    // Loads the view first, since loadView is what creates the bar.
    view();
    return m_tabBar;
}

void TabBarController::setViewControllers(const QList<ViewController *> &vcs) {
    for (ViewController *vc : m_tabs) {
        if (vcs.contains(vc))
            continue;
        if (QWidget *v = vc->viewIfLoaded())
            v->hide();
        vc->removeFromParentViewController();
    }
    m_tabs = vcs;
    for (ViewController *vc : vcs) {
        addChildViewController(vc);
        vc->didMoveToParentViewController(this);
        // A tab kept from the old list is connected already; UniqueConnection stops refreshItems
        // from running twice per title change.
        connect(vc, &ViewController::titleChanged, this, &TabBarController::refreshItems,
                Qt::UniqueConnection);
    }
    // Without this, setSelectedIndex(0) would return early when index 0 was already selected,
    // leaving the new first tab's view unplaced.
    m_selected = -1;
    if (!vcs.isEmpty())
        setSelectedIndex(0);
    refreshItems();
}

void TabBarController::refreshItems() {
    if (!m_tabBar)
        return;
    QList<TabBarItem> items;
    for (ViewController *vc : m_tabs)
        items << vc->tabBarItem();
    m_tabBar->setItems(items);
    // setItems may have moved the bar's own selection, so the controller's index is written back.
    m_tabBar->setSelectedIndex(m_selected);
}

void TabBarController::setSelectedIndex(int i) {
    if (i < 0 || i >= m_tabs.size() || i == m_selected)
        return;
    ViewController *from = selectedViewController();
    ViewController *to = m_tabs.at(i);
    // While the container is off screen the tabs hear nothing here; the selected one is told
    // through childrenForAppearanceForwarding when the container appears.
    const bool showing = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (showing) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    m_selected = i;
    if (isViewLoaded()) {
        if (from && from->viewIfLoaded())
            from->viewIfLoaded()->hide();
        QWidget *tv = to->view();
        tv->setParent(view());
        ui::setFrame(tv, ui::bounds(view()));
        // Changing a widget's parent hides it in Qt, so it has to be shown again.
        tv->show();
        m_tabBar->setSelectedIndex(i);
        // The newly parented view lands on top of its siblings and would cover the bar.
        m_tabBar->raise();
        updateTabBarVisibility();
    }
    if (showing) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void TabBarController::updateTabBarVisibility() {
    bool hidden = false;
    ViewController *vc = selectedViewController();
    if (auto *nav = qobject_cast<NavigationController *>(vc)) {
        // One screen anywhere in the stack is enough, not just the top: if the second of three
        // asks for it, the bar stays hidden until that one is popped.
        for (ViewController *screen : nav->viewControllers())
            hidden = hidden || screen->hidesBottomBarWhenPushed();
    } else if (vc) {
        hidden = vc->hidesBottomBarWhenPushed();
    }
    m_tabBarHidden = hidden;
    if (m_tabBar)
        m_tabBar->setVisible(!hidden);
}

void TabBarController::layout() {
    if (!isViewLoaded())
        return;
    const QRectF b = ui::bounds(view());
    if (ViewController *vc = selectedViewController())
        if (QWidget *v = vc->viewIfLoaded())
            ui::setFrame(v, b);
    // In a view 480 points high the bar starts at 431; the tab's view keeps the full height and
    // runs beneath it.
    ui::setFrame(m_tabBar, QRectF(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    m_tabBar->raise();
}

std::vector<ViewController *> TabBarController::childrenForAppearanceForwarding() const {
    if (ViewController *vc = selectedViewController())
        return {vc};
    return {};
}

bool TabBarController::shouldAutorotate() {
    return Rotation_IOS6::shouldAutorotate(this, selectedViewController());
}

unsigned TabBarController::supportedInterfaceOrientations() {
    return Rotation_IOS6::supportedInterfaceOrientations(this, selectedViewController());
}

InterfaceOrientation TabBarController::preferredInterfaceOrientationForPresentation() {
    return Rotation_IOS6::preferredInterfaceOrientationForPresentation(this, selectedViewController());
}

} // namespace ui
