#pragma once

#include "platform/ui/system/Orientation.h"

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationController;
class TabBarController;
class ViewController;

// A button of a navigation bar: a title or an image, and the action of a tap. A back item with an
// empty title makes the back button show the back image alone.
class BarButtonItem {
public:
    BarButtonItem() = default;
    explicit BarButtonItem(const QString &title, std::function<void()> action = {})
        : title(title), action(std::move(action)) {}
    explicit BarButtonItem(const QPixmap &image, std::function<void()> action = {})
        : image(image), action(std::move(action)) {}
    QString title;
    QPixmap image;
    std::function<void()> action;
    QPointer<QWidget> customView; // shown as is in place of a title or image
};

// What a controller shows in the navigation bar while it is on top.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    QString title() const { return m_title; }
    void setTitle(const QString &t);
    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *v);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // The back button that screens pushed above this one show.
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool h);

signals:
    void changed();

private:
    QString m_title;
    QPointer<QWidget> m_titleView;
    std::shared_ptr<BarButtonItem> m_left, m_right, m_back;
    bool m_hidesBack = false;
};

// What a controller shows in a tab bar.
struct TabBarItem {
    QString title;
    QPixmap image;
    QPixmap selectedImage;
    QPointF titlePositionAdjustment; // points; negative y moves the title up
};

enum class ModalPresentationStyle { FullScreen, OverFullScreen, Custom };

// A presentation or dismissal in progress, handed to a custom animator.
class TransitionContext {
public:
    QWidget *containerView = nullptr; // the window the presented view lives in
    ViewController *fromViewController = nullptr;
    ViewController *toViewController = nullptr;
    bool isPresenting = true;
    bool animated = true;
    // The animator calls this exactly once when its animation has ended.
    std::function<void(bool finished)> completeTransition;
};

class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    virtual double transitionDuration(const TransitionContext &ctx) = 0;
    virtual void animateTransition(TransitionContext &ctx) = 0;
};

class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    // nullptr means the standard slide from the bottom.
    virtual AnimatedTransitioning *animationControllerForPresented(ViewController *presented,
                                                                   ViewController *presenting) = 0;
    virtual AnimatedTransitioning *animationControllerForDismissed(ViewController *dismissed) = 0;
};

// The screen controller: a lazily made view, the appear/disappear cycle, child controllers, modal
// presentation and the questions the window asks about orientation and the status bar.
class ViewController : public QObject {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    QWidget *view(); // made on first use: loadView() then viewDidLoad()
    bool isViewLoaded() const { return !m_view.isNull(); }
    QWidget *viewIfLoaded() const { return m_view; }

    QString title() const { return m_title; }
    void setTitle(const QString &t); // also the navigation item's and the tab item's title
    NavigationItem *navigationItem() { return &m_navigationItem; }
    TabBarItem &tabBarItem() { return m_tabBarItem; }
    void setTabBarItem(const TabBarItem &item);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool h) { m_hidesBottomBar = h; }

    // Children.
    ViewController *parentViewController() const { return m_parent; }
    const std::vector<ViewController *> &childViewControllers() const { return m_children; }
    void addChildViewController(ViewController *child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController *) {}
    virtual void didMoveToParentViewController(ViewController *) {}
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    // Modal presentation over the top-most presented controller of the chain, never a nested loop.
    void presentViewController(ViewController *vc, bool animated, std::function<void()> completion = {});
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // What this screen, or the full-screen container it lives in, presents.
    ViewController *presentedViewController() const;
    ViewController *presentingViewController() const { return m_presenting; }
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle s) { m_presentationStyle = s; }
    TransitioningDelegate *transitioningDelegate() const { return m_transitioningDelegate; }
    void setTransitioningDelegate(TransitioningDelegate *d) { m_transitioningDelegate = d; }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    // Views a custom transition put beside this presented screen (its dimming layer): they belong to
    // this presentation and leave with it however it ends (animated or not, with or without its
    // animator, or the screen deleted), so no dimmed layer outlives its sheet and keeps the taps.
    void addPresentationView(QWidget *v);
    std::vector<QWidget *> presentationViews() const;

    // Orientation: asked of the screen in front when the device turns.
    virtual bool shouldAutorotate();
    virtual unsigned supportedInterfaceOrientations();
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation();
    // Asks the window to follow the device again (after a rule above changed its answer).
    static void attemptRotationToDeviceOrientation();

    // Status bar: asked of the screen in front.
    virtual StatusBarStyle preferredStatusBarStyle();
    virtual bool prefersStatusBarHidden();
    virtual StatusBarAnimation preferredStatusBarUpdateAnimation();
    virtual ViewController *childViewControllerForStatusBarStyle();
    virtual ViewController *childViewControllerForStatusBarHidden();
    void setNeedsStatusBarAppearanceUpdate();

    Appearance appearance() const { return m_appearance; }
    bool isVisible() const { return m_appearance == Appearance::Appeared; }

    // The cycle as containers drive it; each step happens once per transition and in order.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Containers forward their own cycle to the children they show.
    virtual std::vector<ViewController *> childrenForAppearanceForwarding() const { return m_children; }

    // The controller whose view is `w` or the nearest one holding it, as the responder chain finds it.
    static ViewController *owning(const QWidget *w);

    // The top-most controller shown from `root`: through tabs, navigation stacks and presentations.
    static ViewController *topViewControllerWithRootViewController(ViewController *root);

signals:
    void titleChanged(const QString &title);

protected:
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewWillLayoutSubviews() {}
    void setView(QWidget *v);

private:
    friend class PresentationAnimator;
    void finishPresentation(ViewController *vc, std::function<void()> completion);
    void finishDismissal(ViewController *vc, std::function<void()> completion);
    void removePresentationViews();
    QWidget *presentationContainer() const;

    QPointer<QWidget> m_view;
    QString m_title;
    NavigationItem m_navigationItem;
    TabBarItem m_tabBarItem;
    bool m_hidesBottomBar = false;
    ViewController *m_parent = nullptr;
    std::vector<ViewController *> m_children;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    TransitioningDelegate *m_transitioningDelegate = nullptr;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    std::vector<QPointer<QWidget>> m_presentationViews;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearAnimated = false;
};

} // namespace ui
