#pragma once

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/gestures/GestureRecognizer.h"

#include <QList>
#include <QPointer>

namespace ui {

class NavigationBar;
class NavigationController;
class PanGestureRecognizer;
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
// A drag from the left edge takes the top screen back to the previous one, as the phone does: the
// screen follows the pointer and goes when let go past half the width (or flicked right).
class NavigationController : public ViewController, private GestureRecognizerDelegate {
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

    // The edge drag back; turning it off here turns it off for every screen of the stack.
    PanGestureRecognizer *interactivePopGestureRecognizer();
    // A screen turns the edge drag off for itself (a player that pans, a form mid-entry).
    static void setEdgeSwipeBackEnabled(ViewController *screen, bool enabled);
    static bool isEdgeSwipeBackEnabled(const ViewController *screen);
    static constexpr qreal kEdgeWidth = 20;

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
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer *gr, const Touch &touch) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer *gr) override;
    void edgePan();
    void settleEdgePan(bool pop, qreal velocity);

    QList<ViewController *> m_stack;
    NavigationControllerDelegate *m_delegate = nullptr;
    NavigationBar *m_bar = nullptr;
    View *m_barBackground = nullptr;
    View *m_content = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
    QList<QPointer<QWidget>> m_transitionViews;
    PanGestureRecognizer *m_edgePan = nullptr;
    QPointer<QWidget> m_edgeBelow; // the previous screen's view while the edge drag shows it
    bool m_interactivePop = false; // the pop starts from where the edge drag left the views
};

} // namespace ui
