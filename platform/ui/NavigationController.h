#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

namespace ui {

class NavigationBar;
class NavigationController;
class View;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController *, ViewController *, bool) {}
    virtual void navigationControllerDidShowViewController(NavigationController *, ViewController *, bool) {}
};

// A stack of screens under a navigation bar. Screens fill the whole view; the bar overlays their top
// 64 points as on the phone. Pushing slides the new screen in from the right; popping slides it out.
// Orientation questions go to the screen on top of the stack, so a container follows the screen in front.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const { return m_stack; }
    void setViewControllers(const QList<ViewController *> &vcs, bool animated = false);
    ViewController *topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    // The top screen, or what it presents.
    ViewController *visibleViewController() const;

    virtual void pushViewController(ViewController *vc, bool animated);
    ViewController *popViewControllerAnimated(bool animated);
    QList<ViewController *> popToRootViewControllerAnimated(bool animated);
    QList<ViewController *> popToViewController(ViewController *vc, bool animated);

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    NavigationControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(NavigationControllerDelegate *d) { m_delegate = d; }
    bool isInTransition() const { return m_transitioning; }

    bool shouldAutorotate() override;
    unsigned supportedInterfaceOrientations() override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() override;

    std::vector<ViewController *> childrenForAppearanceForwarding() const override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    // The delegate hears about the top screen also when the whole stack appears, as on the phone.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // Moves from the current top to `to` with `stack` as the new stack.
    void transition(const QList<ViewController *> &stack, bool push, bool animated);
    void layoutBar();
    void finishTransitionNow();
    bool isShowing() const;

    QList<ViewController *> m_stack;
    NavigationControllerDelegate *m_delegate = nullptr;
    NavigationBar *m_bar = nullptr;
    View *m_barBackground = nullptr;
    View *m_content = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
    QList<QPointer<QWidget>> m_transitionViews;
};

} // namespace ui
