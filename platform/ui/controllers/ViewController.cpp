/*
 * Implements the life of a screen: lazy loading of its view, the parent and child tree, appearance
 * callbacks, and presenting one screen over another. Presenting and dismissing share one pattern:
 * link or mark the controllers, begin the appearance transitions, move the view, then let
 * finishPresentation or finishDismissal end the transitions and tidy up. Both start from the root
 * ancestor, so a call on a nested child acts for its whole container. Appearance calls come in
 * begin and end pairs and are passed down to the children named by
 * childrenForAppearanceForwarding.
 */
#include "platform/ui/controllers/ViewController.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/View.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace ui {

namespace {
// Widget property through which owning() finds the controller of a view; setView writes it.
const char *const kOwnerProp = "_ui_viewController";
}

void NavigationItem::setTitle(const QString &t) {
    m_title = t;
    emit changed();
}
void NavigationItem::setTitleView(QWidget *v) {
    m_titleView = v;
    emit changed();
}
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    m_left = std::move(item);
    emit changed();
}
void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    m_right = std::move(item);
    emit changed();
}
void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    m_back = std::move(item);
    emit changed();
}
void NavigationItem::setHidesBackButton(bool h) {
    m_hidesBack = h;
    emit changed();
}

ViewController::ViewController(QObject *parent) : QObject(parent) {}

ViewController::~ViewController() {
    // Children are QObject children and die after this body; make sure none of them reaches back.
    for (ViewController *child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
    // Unlinks this controller from its parent's list and its presenter, so neither keeps a pointer
    // to a destroyed object.
    if (m_parent) {
        auto &siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    removePresentationViews();
    delete m_view.data();
}

void ViewController::addPresentationView(QWidget *v) {
    if (v)
        m_presentationViews.emplace_back(v);
}

std::vector<QWidget *> ViewController::presentationViews() const {
    std::vector<QWidget *> views;
    // Views deleted elsewhere have become null in their QPointer and are skipped.
    for (const QPointer<QWidget> &v : m_presentationViews)
        if (v)
            views.push_back(v);
    return views;
}

void ViewController::removePresentationViews() {
    // The list is emptied before the views are touched, so a nested call finds nothing left to
    // remove.
    for (const QPointer<QWidget> &v : std::exchange(m_presentationViews, {}))
        if (v) {
            ui::removeFromSuperview(v); // takes no tap from now on, even before it is deleted
            v->deleteLater();
        }
}

// Loads on first use, so merely asking for the view has side effects; callers that must not
// trigger loading use viewIfLoaded(). An override of loadView that sets no view gets a plain one,
// and viewDidLoad runs once m_view is set, so it can call view() itself.
QWidget *ViewController::view() {
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(new View);
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView() {
    auto *v = new View;
    v->setBackgroundColor(Qt::white);
    setView(v);
}

void ViewController::setView(QWidget *v) {
    m_view = v;
    if (v) {
        // Stored as a QPointer, so a view that outlives its controller yields null here instead of
        // a dangling pointer.
        v->setProperty(kOwnerProp, QVariant::fromValue(QPointer<QObject>(this)));
        ui::setFrame(v, Screen::mainScreen().bounds());
    }
}

// Starts at the widget itself and climbs, so the nearest controller wins: for a button inside a
// tab's view that is the tab's controller, not the tab bar controller around it.
ViewController *ViewController::owning(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (auto *vc = qobject_cast<ViewController *>(w->property(kOwnerProp).value<QPointer<QObject>>()))
            return vc;
    return nullptr;
}

void ViewController::setTitle(const QString &t) {
    // One title feeds three places: the controller, its navigation item and its tab item. The
    // signal goes last, because TabBarController answers it by reading tabBarItem() again.
    m_title = t;
    m_navigationItem.setTitle(t);
    m_tabBarItem.title = t;
    emit titleChanged(t);
}

void ViewController::setTabBarItem(const TabBarItem &item) {
    m_tabBarItem = item;
    // The title is unchanged, but this signal is what makes the tab bar controller re-read the
    // item.
    emit titleChanged(m_title);
}

// Adding a child that is already here does nothing, and a child of another parent is taken from it
// first. Only willMove is called here; didMove is left to the caller, as
// TabBarController::setViewControllers does after adding.
void ViewController::addChildViewController(ViewController *child) {
    if (!child || child == this || child->m_parent == this)
        return;
    if (child->m_parent)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->setParent(this);
    child->m_parent = this;
    m_children.push_back(child);
}

void ViewController::removeFromParentViewController() {
    if (!m_parent)
        return;
    auto &siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
    // From here on no QObject parent deletes this controller; whoever removed it has to keep it or
    // give it a new parent.
    setParent(nullptr);
    didMoveToParentViewController(nullptr);
}

NavigationController *ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller asked for its own gets an
    // enclosing one or null, not itself.
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    return nullptr;
}

TabBarController *ViewController::tabBarController() const {
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *tab = qobject_cast<TabBarController *>(p))
            return tab;
    return nullptr;
}

// First half of an appearance change. A repeated call in the same direction is ignored, yet a
// change under way can be reversed: Appearing goes straight to Disappearing, and the end call then
// reports viewDidDisappear. The controller's own callback comes before those of its children.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        // Loads the view now, so that viewDidLoad comes before viewWillAppear.
        view();
        m_appearance = Appearance::Appearing;
        m_appearAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearAnimated = animated;
        viewWillDisappear(animated);
    }
    for (ViewController *child : childrenForAppearanceForwarding())
        child->beginAppearanceTransition(appearing, animated);
}

// The second half takes its direction and animated flag from what the begin call stored. Without a
// begin call it does nothing, for the children as well.
void ViewController::endAppearanceTransition() {
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearAnimated);
    } else {
        return;
    }
    for (ViewController *child : childrenForAppearanceForwarding())
        child->endAppearanceTransition();
}

namespace {

ViewController *rootAncestor(ViewController *vc) {
    while (vc->parentViewController())
        vc = vc->parentViewController();
    return vc;
}

QWidget *windowOf(ViewController *vc) {
    QWidget *v = vc->viewIfLoaded();
    for (QWidget *w = v; w; w = w->parentWidget())
        if (auto *win = qobject_cast<Window *>(w))
            return win;
    // A view that is not loaded, or not inside a Window yet, falls back to the key window.
    return Application::shared().keyWindow();
}

const double kStandardTransitionSeconds = 0.3;

// The animator's completion may come more than once from a careless animator; the transition ends once.
void runCustomTransition(AnimatedTransitioning *animator, TransitionContext ctx) {
    // The flag is shared because std::function copies its captures; a plain bool would be separate
    // in each copy of the callback the animator makes.
    auto once = std::make_shared<bool>(false);
    auto complete = std::move(ctx.completeTransition);
    ctx.completeTransition = [once, complete](bool finished) {
        if (std::exchange(*once, true))
            return;
        complete(finished);
    };
    animator->animateTransition(ctx);
}

} // namespace

QWidget *ViewController::presentationContainer() const {
    return windowOf(const_cast<ViewController *>(this));
}

void ViewController::presentViewController(ViewController *vc, bool animated,
                                           std::function<void()> completion) {
    // A controller that is already presented is refused, and the completion does not run then.
    if (!vc || vc == this || vc->m_presenting)
        return;
    // Over the top-most presented screen that stays: one on its way out is deleted when it has
    // gone, and would take a screen presented over it along.
    ViewController *presenter = rootAncestor(this);
    while (presenter->m_presented && !presenter->m_presented->m_beingDismissed)
        presenter = presenter->m_presented;
    QWidget *container = presenter->presentationContainer();
    if (!container)
        return;
    // A presented screen hangs from its presenter, not from a parent, so it becomes the root of
    // its own tree; rootAncestor and the dismissal code rely on that.
    if (vc->m_parent)
        vc->removeFromParentViewController();
    // Makes the presenter the owner: deleting it deletes the screen it presents.
    vc->setParent(presenter);
    vc->m_presenting = presenter;
    presenter->m_presented = vc;
    vc->m_beingPresented = true;

    QWidget *v = vc->view();
    v->setParent(container);
    const QRectF full = ui::bounds(container);
    ui::setFrame(v, full);
    setAutoresizingMask(v, FlexibleSize);
    v->show();
    v->raise();

    // Only a full-screen presentation makes the presenter disappear; with other styles it stays
    // visible and gets no appearance calls.
    const bool coversPresenter = vc->m_presentationStyle == ModalPresentationStyle::FullScreen;
    vc->beginAppearanceTransition(true, animated);
    if (coversPresenter)
        presenter->beginAppearanceTransition(false, animated);

    // Either controller may be deleted while the animation runs; the callback then does nothing.
    QPointer<ViewController> self(presenter), presented(vc);
    auto done = [self, presented, completion](bool) {
        if (self && presented)
            self->finishPresentation(presented, completion);
    };
    AnimatedTransitioning *animator =
        vc->m_transitioningDelegate && animated
            ? vc->m_transitioningDelegate->animationControllerForPresented(vc, presenter)
            : nullptr;
    // Three ways lead to the same done callback: the delegate's animator, the standard slide, or
    // at once. The delegate is asked only for animated changes and may return null to get the
    // slide.
    if (animator) {
        runCustomTransition(animator, {container, presenter, vc, true, animated, done});
    } else if (animated) {
        // Starts one full height below its place: in a container 480 points high it moves from y
        // 480 to 0.
        ui::setFrame(v, full.translated(0, full.height()));
        Animator::animate(kStandardTransitionSeconds, {Change::frameTo(v, full)}, done);
    } else {
        done(true);
    }
}

void ViewController::finishPresentation(ViewController *vc, std::function<void()> completion) {
    vc->m_beingPresented = false;
    vc->endAppearanceTransition();
    if (vc->m_presentationStyle == ModalPresentationStyle::FullScreen) {
        endAppearanceTransition();
        // Hidden only now, so the presenter stays visible behind the incoming screen during the
        // animation.
        if (m_view)
            m_view->hide();
    }
    Application::shared().updateStatusBarAppearance();
    if (completion)
        completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    ViewController *base = rootAncestor(this);
    ViewController *target =
        base->m_presented ? base->m_presented.data() : (base->m_presenting ? base : nullptr);
    if (!target || target->m_beingDismissed)
        return;
    // Whatever the target itself presents goes at once; only the target is seen leaving.
    if (target->m_presented)
        target->m_presented->dismissViewControllerAnimated(false);
    ViewController *presenter = target->m_presenting;
    target->m_beingDismissed = true;
    const bool coveredPresenter = target->m_presentationStyle == ModalPresentationStyle::FullScreen;
    target->beginAppearanceTransition(false, animated);
    if (coveredPresenter) {
        // Undoes the hide in finishPresentation before the animation, so the presenter is already
        // there as the screen uncovers it.
        if (presenter->m_view)
            presenter->m_view->show();
        presenter->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> self(presenter), dismissed(target);
    // Unlike when presenting, the completion still runs if one of the two controllers has been
    // deleted meanwhile.
    auto done = [self, dismissed, completion](bool) {
        if (self && dismissed)
            self->finishDismissal(dismissed, completion);
        else if (completion)
            completion();
    };
    AnimatedTransitioning *animator =
        target->m_transitioningDelegate && animated
            ? target->m_transitioningDelegate->animationControllerForDismissed(target)
            : nullptr;
    QWidget *v = target->viewIfLoaded();
    if (animator) {
        runCustomTransition(animator,
                            {v ? v->parentWidget() : nullptr, target, presenter, false, animated, done});
    } else if (animated && v) {
        const QRectF f = ui::frame(v);
        Animator::animate(kStandardTransitionSeconds, {Change::frameTo(v, f.translated(0, f.height()))},
                          done);
    } else {
        done(true);
    }
}

void ViewController::finishDismissal(ViewController *vc, std::function<void()> completion) {
    if (QWidget *v = vc->viewIfLoaded())
        v->hide();
    vc->removePresentationViews();
    vc->m_beingDismissed = false;
    vc->endAppearanceTransition();
    if (vc->m_presentationStyle == ModalPresentationStyle::FullScreen)
        endAppearanceTransition();
    // The presenter may have presented another screen while this one was leaving, as
    // presentViewController allows; that newer link must survive.
    if (m_presented == vc)
        m_presented = nullptr;
    vc->m_presenting = nullptr;
    vc->setParent(nullptr);
    // Nobody else holds a dismissed screen unless it was presented again meanwhile.
    QPointer<ViewController> gone(vc);
    // Deletion waits for the event loop, so the completion and the callers still on the stack can
    // use the controller. By then it may have been presented again, added to a container or given
    // an owner, and any of these keeps it alive.
    QTimer::singleShot(0, [gone] {
        if (gone && !gone->m_presenting && !gone->m_parent && !gone->parent())
            delete gone.data();
    });
    Application::shared().updateStatusBarAppearance();
    if (completion)
        completion();
}

ViewController *ViewController::presentedViewController() const {
    if (m_presented)
        return m_presented;
    // A child inside a container also reports what the container's root presents, since
    // presentations are recorded on the root.
    const ViewController *base = this;
    while (base->m_parent)
        base = base->m_parent;
    return base->m_presented;
}

bool ViewController::shouldAutorotate() {
    return true;
}
// These defaults also serve a container with nothing in front, which reaches them through
// Rotation_IOS6.
unsigned ViewController::supportedInterfaceOrientations() {
    return MaskAllButUpsideDown;
}
InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() {
    return InterfaceOrientation::Portrait;
}

StatusBarStyle ViewController::preferredStatusBarStyle() {
    return StatusBarStyle::Default;
}
bool ViewController::prefersStatusBarHidden() {
    return false;
}
StatusBarAnimation ViewController::preferredStatusBarUpdateAnimation() {
    return StatusBarAnimation::Fade;
}
ViewController *ViewController::childViewControllerForStatusBarStyle() {
    return nullptr;
}
ViewController *ViewController::childViewControllerForStatusBarHidden() {
    return nullptr;
}
void ViewController::setNeedsStatusBarAppearanceUpdate() {
    Application::shared().updateStatusBarAppearance();
}

// Descends through selected tabs, navigation stacks and presented screens until none leads
// further; an empty container is its own answer. A screen presented over a tab bar controller is
// found too, because presentedViewController on the selected tab climbs to the root.
ViewController *ViewController::topViewControllerWithRootViewController(ViewController *root) {
    if (!root)
        return nullptr;
    if (auto *tab = qobject_cast<TabBarController *>(root))
        return tab->selectedViewController()
                   ? topViewControllerWithRootViewController(tab->selectedViewController())
                   : root;
    if (auto *nav = qobject_cast<NavigationController *>(root))
        return nav->visibleViewController()
                   ? topViewControllerWithRootViewController(nav->visibleViewController())
                   : root;
    if (root->presentedViewController())
        return topViewControllerWithRootViewController(root->presentedViewController());
    return root;
}

} // namespace ui
