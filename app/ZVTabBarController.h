#pragma once

#include "app/ZVRedBadgeView.h"
#include "platform/ui/controllers/TabBarController.h"

#include <QPointer>
#include <functional>

class ZVRedBadgeView;

// The window's root: four tabs, each a navigation stack, and the red dot over "我的".
class ZVTabBarController : public ui::TabBarController {
    Q_OBJECT
public:
    explicit ZVTabBarController(QObject *parent = nullptr);

    ui::ViewController *childViewControllerForStatusBarStyle() override;
    ui::ViewController *childViewControllerForStatusBarHidden() override;

    // The push handler's red-dot counters; installed at start-up by whoever owns them.
    static void setRedNotifyProvider(std::function<QObject *()> provider);

    ZVRedBadgeView *redDot() const { return m_redDot; }

    // The images the shell shows in its first frame (its tabs' icons, the bars' back arrow, the
    // home screen's bar).
    static QStringList launchImageNames();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    QPointer<ZVRedBadgeView> m_redDot;
};
