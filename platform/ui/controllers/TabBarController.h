#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <QList>

namespace ui {

class TabBar;

// Tabs, each a controller (usually a navigation stack) filling the whole view, with the 49-point tab
// bar over their bottom edge. The tab bar hides while the selected stack shows a screen that asked
// for it (hidesBottomBarWhenPushed). Orientation questions go to the selected tab, so the container
// follows the screen in front. Tapping the selected tab again returns its stack to its root.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);

    void setViewControllers(const QList<ViewController *> &vcs);
    QList<ViewController *> viewControllers() const { return m_tabs; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int i);
    ViewController *selectedViewController() const { return m_tabs.value(m_selected); }

    TabBar *tabBar();
    bool isTabBarHidden() const { return m_tabBarHidden; }
    // Re-reads the selected stack's screens; navigation stacks call it when they change.
    void updateTabBarVisibility();

    bool shouldAutorotate() override;
    unsigned supportedInterfaceOrientations() override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() override;
    std::vector<ViewController *> childrenForAppearanceForwarding() const override;

protected:
    void loadView() override;

private slots:
    void refreshItems();

private:
    void layout();

    QList<ViewController *> m_tabs;
    int m_selected = -1;
    TabBar *m_tabBar = nullptr;
    bool m_tabBarHidden = false;
};

} // namespace ui
