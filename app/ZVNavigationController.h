#pragma once

#include "platform/ui/controllers/NavigationController.h"

// Every tab's stack: the same image-only back button everywhere, the tab bar hidden under pushed
// screens, and the visible screen deciding the status bar.
class ZVNavigationController : public ui::NavigationController, public ui::NavigationControllerDelegate {
    Q_OBJECT
public:
    explicit ZVNavigationController(ui::ViewController *root = nullptr, QObject *parent = nullptr);

    static QString backImageName(); // the bar's back arrow

    void pushViewController(ui::ViewController *vc, bool animated) override;

    ui::StatusBarStyle preferredStatusBarStyle() override;
    bool prefersStatusBarHidden() override;
    ui::StatusBarAnimation preferredStatusBarUpdateAnimation() override;
    ui::ViewController *childViewControllerForStatusBarStyle() override;
    ui::ViewController *childViewControllerForStatusBarHidden() override;

    void navigationControllerWillShowViewController(ui::NavigationController *nav, ui::ViewController *vc,
                                                    bool animated) override;

protected:
    void viewDidLoad() override;
};
