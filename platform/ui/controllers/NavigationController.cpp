/*
 * Keeps a stack of screens and slides between them. Pushes, pops and whole-stack replacements all
 * go through transition(), which changes the stack and the bar at once and leaves the closing work
 * to a finish step: ending the appearance calls, dropping popped screens and telling the delegate.
 * That step runs when the slide ends, or straight away without one. The drag from the left edge
 * moves the two views itself and becomes an ordinary pop if let go far or fast enough. Until the
 * view is loaded only the stack changes, and viewDidLoad() then shows the screen on top.
 */
#include "platform/ui/controllers/NavigationController.h"

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/Rotation_IOS6.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/View.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <utility>

namespace ui {

namespace {
const double kPushSeconds = 0.35;
// Stores the refusal rather than the permission, so a screen that never set it can be swiped back.
const char *const kNoEdgeSwipeProp = "_ui_noEdgeSwipeBack";

// The status strip above the bar: it paints the top of the bar's backdrop, so the two read as one.
class BarBackdrop : public View {
public:
    BarBackdrop(NavigationBar *bar, QWidget *parent) : View(parent), m_bar(bar) {
        connect(bar, &NavigationBar::backdropChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The area is taller than this widget: for a 20-point strip it is 64 points, so a picture
        // is scaled as it is in the bar, and clipping leaves the top 20.
        m_bar->paintBackdrop(p, QRectF(0, 0, width(), height() + NavigationBar::kHeight));
    }

private:
    NavigationBar *m_bar;
};

// A screen that left the stack is released unless somebody took it meanwhile.
void releaseLater(ViewController *vc) {
    QPointer<ViewController> gone(vc);
    // Waits for the next turn of the event loop, so the caller that got the screen back from an
    // unanimated pop can still take it by giving it a parent controller, a presenter or an object
    // parent.
    QTimer::singleShot(0, [gone] {
        if (gone && !gone->parentViewController() && !gone->presentingViewController() && !gone->parent())
            delete gone.data();
    });
}
} // namespace

// Loads no view; the root only enters the stack and the list of children.
NavigationController::NavigationController(ViewController *root, QObject *parent) : ViewController(parent) {
    if (root) {
        addChildViewController(root);
        m_stack << root;
        root->didMoveToParentViewController(this);
    }
}

void NavigationController::loadView() {
    auto *v = new LayoutView;
    v->setBackgroundColor(Qt::white);
    setView(v);
    m_content = new View(v);
    m_bar = new NavigationBar(v);
    m_barBackground = new BarBackdrop(m_bar, v);
    m_bar->onBack = [this] { popViewControllerAnimated(true); };
    v->onLayout = [this] { layoutBar(); };
    // A recognizer asked for before there was a view could not be attached then, so this call
    // attaches it.
    interactivePopGestureRecognizer();
    connect(&Application::shared(), &Application::statusBarAppearanceChanged, this, [this] { layoutBar(); });
}

void NavigationController::viewDidLoad() {
    // Only the top screen's view is loaded here. Those beneath wait until a pop or an edge drag
    // uncovers them.
    if (ViewController *top = topViewController()) {
        QWidget *tv = top->view();
        tv->setParent(m_content);
        ui::setFrame(tv, ui::bounds(view()));
        setAutoresizingMask(tv, FlexibleSize);
        tv->show();
    }
    QList<NavigationItem *> items;
    for (ViewController *vc : m_stack)
        items << vc->navigationItem();
    m_bar->setItems(items);
    layoutBar();
}

void NavigationController::viewWillAppear(bool animated) {
    if (m_delegate && topViewController())
        m_delegate->navigationControllerWillShowViewController(this, topViewController(), animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (m_delegate && topViewController())
        m_delegate->navigationControllerDidShowViewController(this, topViewController(), animated);
}

NavigationBar *NavigationController::navigationBar() {
    // Forces loadView() to run, since the bar is made there.
    view();
    return m_bar;
}

void NavigationController::layoutBar() {
    // setNavigationBarHidden() may come before the view exists; the flag is then kept and applied
    // by the layout in viewDidLoad().
    if (!isViewLoaded() || !m_bar)
        return;
    const QRectF b = ui::bounds(view());
    ui::setFrame(m_content, b);
    // Views in the middle of a slide are left alone, as a new frame would fight the animation.
    // Hidden ones get their frame from transition() when they are shown again.
    for (QObject *o : m_content->children())
        if (o->isWidgetType() && !static_cast<QWidget *>(o)->isHidden() &&
            !Animator::isAnimating(static_cast<QWidget *>(o)))
            ui::setFrame(static_cast<QWidget *>(o), b);
    const qreal statusHeight = Application::shared().isStatusBarHidden() ? 0 : 20;
    ui::setFrame(m_barBackground, QRectF(0, 0, b.width(), statusHeight));
    // The bar sits at y 20, or at 0 without a status bar; when hidden it is parked at -44, just
    // above the view. The content always spans the full height beneath it.
    if (!Animator::isAnimating(m_bar))
        ui::setFrame(m_bar, QRectF(0, m_barHidden ? -NavigationBar::kHeight : statusHeight, b.width(),
                                   NavigationBar::kHeight));
    m_barBackground->setVisible(!m_barHidden);
    m_bar->setVisible(!m_barHidden);
    m_bar->raise();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    layoutBar();
}

ViewController *NavigationController::visibleViewController() const {
    ViewController *top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

bool NavigationController::isShowing() const {
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

// Only the top screen follows this controller's own appearing and disappearing; transition() tells
// the others when they are covered or uncovered.
std::vector<ViewController *> NavigationController::childrenForAppearanceForwarding() const {
    if (ViewController *top = topViewController())
        return {top};
    return {};
}

void NavigationController::pushViewController(ViewController *vc, bool animated) {
    // A screen can be in the stack only once, so pushing one that is already there does nothing.
    if (!vc || m_stack.contains(vc))
        return;
    QList<ViewController *> stack = m_stack;
    stack << vc;
    transition(stack, true, animated);
}

// The last remaining screen is never popped. The returned screen is deleted soon after the
// transition finishes unless someone takes it, so a caller that wants to keep it must give it a
// parent or present it.
ViewController *NavigationController::popViewControllerAnimated(bool animated) {
    if (m_stack.size() < 2)
        return nullptr;
    ViewController *top = m_stack.last();
    transition(m_stack.mid(0, m_stack.size() - 1), false, animated);
    return top;
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (m_stack.size() < 2)
        return {};
    return popToViewController(m_stack.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *vc, bool animated) {
    const qsizetype i = m_stack.indexOf(vc);
    // A screen that is missing or already on top pops nothing. In A, B, C, D, going to B pops C
    // and D.
    if (i < 0 || i == m_stack.size() - 1)
        return {};
    QList<ViewController *> popped = m_stack.mid(i + 1);
    transition(m_stack.mid(0, i + 1), false, animated);
    return popped;
}

void NavigationController::setViewControllers(const QList<ViewController *> &vcs, bool animated) {
    // The slide's direction depends on whether the new top screen was already in the stack: from
    // A, B, C, a change to A, B runs as a pop and a change to A, D as a push. Testing for empty
    // first also keeps last() off an empty list.
    const bool push = vcs.isEmpty() || !m_stack.contains(vcs.last());
    transition(vcs, push, animated);
}

void NavigationController::finishTransitionNow() {
    if (!m_transitioning)
        return;
    // Ending the running slide runs its completion, which settles the previous transition.
    for (const QPointer<QWidget> &v : std::exchange(m_transitionViews, {}))
        if (v)
            Animator::removeAllAnimations(v);
}

// The order matters: new children and the stack come first, then the calls that announce the
// change, then the views and the bar, then the slide, and last the finish step with the matching
// closing calls.
void NavigationController::transition(const QList<ViewController *> &stack, bool push, bool animated) {
    // The previous finish step hides a view and drops screens; run any later, it could hide what
    // this transition is about to show.
    finishTransitionNow();
    ViewController *from = topViewController();
    QList<ViewController *> removed, added;
    for (ViewController *vc : m_stack)
        if (!stack.contains(vc))
            removed << vc;
    for (ViewController *vc : stack)
        if (!m_stack.contains(vc))
            added << vc;
    for (ViewController *vc : added)
        addChildViewController(vc);
    m_stack = stack;
    ViewController *to = topViewController();
    const bool showing = isShowing();
    const bool loaded = isViewLoaded();
    // A slide needs two different screens in a controller that is loaded and showing. Replacing
    // only the lower screens leaves from equal to to, so nothing slides and no appearance calls
    // are sent, yet the replaced screens are still dropped.
    animated = animated && loaded && showing && from && to && from != to;

    if (from != to && m_delegate && to)
        m_delegate->navigationControllerWillShowViewController(this, to, animated);
    if (from != to && showing) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    for (ViewController *vc : removed)
        vc->willMoveToParentViewController(nullptr);

    QWidget *toView = nullptr;
    // Asks only for a view that exists, so a screen that was never shown is not loaded just to be
    // hidden.
    QWidget *fromView = from ? from->viewIfLoaded() : nullptr;
    if (loaded) {
        QList<NavigationItem *> items;
        for (ViewController *vc : m_stack)
            items << vc->navigationItem();
        m_bar->setItems(items);
        if (to && to != from) {
            toView = to->view();
            toView->setParent(m_content);
            // After an edge drag the view already stands where the finger left it, and resetting
            // it would make it jump.
            if (!m_interactivePop)
                ui::setFrame(toView, ui::bounds(view()));
            setAutoresizingMask(toView, FlexibleSize);
            toView->show();
            // A pushed view covers the old one, while a popped-to view is uncovered from beneath
            // it.
            if (push || !fromView)
                toView->raise();
            else
                toView->stackUnder(fromView);
        }
        m_bar->raise();
    }
    if (auto *tab = tabBarController())
        tab->updateTabBarVisibility();

    QPointer<NavigationController> self(this);
    QPointer<ViewController> fromGuard(from), toGuard(to);
    // Captures by value because it can run long after this function has returned; the guarded
    // pointers turn null if the controller or either screen is deleted during the slide.
    auto finish = [self, fromGuard, toGuard, removed, added, showing, animated](bool) {
        if (!self)
            return;
        // Cleared before the calls below, so a push or pop made from one of them does not try to
        // end this finished slide again.
        self->m_transitioning = false;
        const QRectF b = self->isViewLoaded() ? ui::bounds(self->view()) : QRectF();
        // The old view was slid aside, so it is put back to the full frame for its next use. When
        // both ends are the same screen it must stay visible.
        if (fromGuard && fromGuard != toGuard)
            if (QWidget *fv = fromGuard->viewIfLoaded()) {
                fv->hide();
                ui::setFrame(fv, b);
            }
        // Uses the state from the start of the transition, so each begin call gets its end call
        // even if the controller has appeared or gone since.
        if (fromGuard != toGuard && showing) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        // Popping several screens also drops ones that were not on top. Each loses its parent
        // before releaseLater(), which deletes only screens that have none.
        for (ViewController *vc : removed) {
            if (QWidget *v = vc->viewIfLoaded())
                v->hide();
            vc->removeFromParentViewController();
            releaseLater(vc);
        }
        for (ViewController *vc : added)
            vc->didMoveToParentViewController(self);
        if (fromGuard != toGuard && self->m_delegate && toGuard)
            self->m_delegate->navigationControllerDidShowViewController(self, toGuard, animated);
        Application::shared().updateStatusBarAppearance();
    };

    // Without a slide everything is settled before the caller gets control back.
    if (!animated) {
        finish(true);
        return;
    }
    m_transitioning = true;
    m_transitionViews = {toView, fromView};
    const QRectF b = ui::bounds(view());
    const qreal w = b.width();
    if (push) {
        // In a 320-point view the new screen comes in from 320 to 0, while the old one moves only
        // from 0 to -96, beneath it.
        ui::setFrame(toView, b.translated(w, 0));
        Animator::animate(kPushSeconds,
                          {Change::frameTo(toView, b), Change::frameTo(fromView, b.translated(-w * 0.3, 0))},
                          finish, {0, Curve::EaseOut});
    } else {
        double seconds = kPushSeconds;
        // After a drag only the rest of the way is left, so the time shrinks with it: let go at
        // 160 of 320 it takes 0.175 s, and at 240 the factor 0.25 is raised to 0.3, giving 0.105
        // s. A plain pop places the uncovered view at its start instead.
        if (m_interactivePop && fromView)
            seconds *= std::clamp(1.0 - ui::frame(fromView).x() / w, 0.3, 1.0);
        else
            ui::setFrame(toView, b.translated(-w * 0.3, 0));
        Animator::animate(seconds,
                          {Change::frameTo(toView, b), Change::frameTo(fromView, b.translated(w, 0))}, finish,
                          {0, Curve::EaseOut});
    }
}

PanGestureRecognizer *NavigationController::interactivePopGestureRecognizer() {
    if (!m_edgePan) {
        m_edgePan = new PanGestureRecognizer(this);
        m_edgePan->setDelegate(this);
        connect(m_edgePan, &GestureRecognizer::action, this, [this] { edgePan(); });
    }
    if (isViewLoaded())
        addGestureRecognizer(view(), m_edgePan);
    return m_edgePan;
}

void NavigationController::setEdgeSwipeBackEnabled(ViewController *screen, bool enabled) {
    // Enabling stores an invalid value, which removes the property and brings back the default.
    if (screen)
        screen->setProperty(kNoEdgeSwipeProp, enabled ? QVariant() : QVariant(true));
}

bool NavigationController::isEdgeSwipeBackEnabled(const ViewController *screen) {
    return screen && !screen->property(kNoEdgeSwipeProp).toBool();
}

bool NavigationController::gestureRecognizerShouldReceiveTouch(GestureRecognizer *, const Touch &touch) {
    ViewController *top = topViewController();
    // The stack size is tested first, so top is known to exist when its presented screen is read.
    return m_stack.size() >= 2 && !m_transitioning && isEdgeSwipeBackEnabled(top) &&
           !top->presentedViewController() && touch.locationInView(view()).x() <= kEdgeWidth;
}

bool NavigationController::gestureRecognizerShouldBegin(GestureRecognizer *) {
    const QPointF t = m_edgePan->translationInView(view());
    // The movement must go right and at least as far sideways as up or down: (10, 6) begins, (6,
    // 10) does not. The stack and the transition are checked again because they may have changed
    // since the touch began.
    return t.x() > 0 && std::abs(t.x()) >= std::abs(t.y()) && m_stack.size() >= 2 && !m_transitioning;
}

void NavigationController::edgePan() {
    QWidget *top = m_stack.isEmpty() ? nullptr : m_stack.last()->viewIfLoaded();
    const QRectF b = ui::bounds(view());
    const qreal w = b.width();
    switch (m_edgePan->state()) {
    case GestureState::Began: {
        if (!top || m_stack.size() < 2)
            return;
        // Loads the view of the screen below if it was never shown. No appearance calls are sent
        // yet, as the drag may still be given up.
        QWidget *below = m_stack.at(m_stack.size() - 2)->view();
        m_edgeBelow = below;
        below->setParent(m_content);
        ui::setFrame(below, b.translated(-w * 0.3, 0));
        setAutoresizingMask(below, FlexibleSize);
        below->stackUnder(top);
        below->show();
        m_bar->raise();
        // Goes on to apply the distance the finger has already covered, so the views do not lag
        // behind it.
        [[fallthrough]];
    }
    case GestureState::Changed: {
        // There is no view below when the drag could not start or has already been settled.
        if (!top || !m_edgeBelow)
            return;
        const qreal x = std::clamp<qreal>(m_edgePan->translationInView(view()).x(), 0, w);
        ui::setFrame(top, b.translated(x, 0));
        // The lower view moves at 0.3 of the finger's speed and arrives together with it: in 320
        // points, x 160 puts it at -48 and x 320 at 0.
        ui::setFrame(m_edgeBelow, b.translated(-w * 0.3 + x * 0.3, 0));
        return;
    }
    case GestureState::Ended: {
        const qreal x = top ? ui::frame(top).x() : 0;
        const qreal v = m_edgePan->velocityInView(view()).x();
        // Past the middle it pops unless flung back at 300 or more; before the middle it needs
        // more than 500 forwards. In 320 points, x 200 at -100 pops, x 40 at 600 pops, and x 100
        // at 200 slides back.
        settleEdgePan(x > w / 2 ? v > -300 : v > 500, v);
        return;
    }
    case GestureState::Cancelled:
        settleEdgePan(false, 0);
        return;
    default:
        return;
    }
}

// Lets go of the edge drag: either the pop runs on from where the views are, or both slide back.
void NavigationController::settleEdgePan(bool pop, qreal) {
    if (!m_edgeBelow)
        return;
    // Cleared first, so the drag counts as settled whichever way it goes.
    QPointer<QWidget> below = std::exchange(m_edgeBelow, nullptr);
    if (pop && m_stack.size() >= 2) {
        // transition() reads the flag only while this call runs, to keep the dragged frames and
        // shorten the slide, so it can be reset while the views are still moving.
        m_interactivePop = true;
        popViewControllerAnimated(true);
        m_interactivePop = false;
        return;
    }
    QWidget *top = m_stack.isEmpty() ? nullptr : m_stack.last()->viewIfLoaded();
    const QRectF b = ui::bounds(view());
    QPointer<NavigationController> self(this);
    // Takes 0.21 s. The stack and the bar were never changed by the drag, so only the views have
    // to go back.
    Animator::animate(kPushSeconds * 0.6,
                      {Change::frameTo(top, b), Change::frameTo(below, b.translated(-b.width() * 0.3, 0))},
                      [self, below](bool) {
                          if (!self || !below)
                              return;
                          ViewController *now = self->topViewController();
                          // If another pop has meanwhile made this view the top one, it must stay
                          // visible; otherwise it is hidden and gets its full frame back.
                          if (!now || now->viewIfLoaded() != below) {
                              below->hide();
                              ui::setFrame(below, ui::bounds(self->view()));
                          }
                      },
                      {0, Curve::EaseOut});
}

// This and the next two answers are worked out from the controller together with its top screen.
bool NavigationController::shouldAutorotate() {
    return Rotation_IOS6::shouldAutorotate(this, topViewController());
}

unsigned NavigationController::supportedInterfaceOrientations() {
    return Rotation_IOS6::supportedInterfaceOrientations(this, topViewController());
}

InterfaceOrientation NavigationController::preferredInterfaceOrientationForPresentation() {
    return Rotation_IOS6::preferredInterfaceOrientationForPresentation(this, topViewController());
}

} // namespace ui
