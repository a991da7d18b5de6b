/*
 * Attaches child controllers to a parent and detaches them, keeping the controller tree and the
 * widget tree in step. Adding links the controller, then its view, then runs the appear cycle, and
 * reports didMoveToParentViewController last. Removing announces the move first, runs the
 * disappear cycle while the view is still in place, then takes out the view and finally the
 * controller. The top-most lookup forwards to ui::ViewController.
 */
#include "app/util/UIViewController+SubVC.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/View.h"

namespace SubVC {

namespace {
// A child added to a parent on screen goes through its appear cycle as the phone does when its view
// enters the window.
void appearWithParent(ui::ViewController *parent, ui::ViewController *child, bool appearing) {
    // With the parent in any other state, the child gets no appearance calls from here.
    if (parent->appearance() != ui::ViewController::Appearance::Appeared)
        return;
    child->beginAppearanceTransition(appearing, false);
    child->endAppearanceTransition();
}
} // namespace

void zv_addSubViewControllerAndView(ui::ViewController *parent, ui::ViewController *child) {
    if (!parent || !child)
        return;
    parent->addChildViewController(child);
    ui::addSubview(parent->view(), child->view());
    appearWithParent(parent, child, true);
    child->didMoveToParentViewController(parent);
}

void zv_addSubViewController(ui::ViewController *parent, ui::ViewController *child, QWidget *container) {
    if (!parent || !child || !container)
        return;
    parent->addChildViewController(child);
    QWidget *v = child->view();
    ui::addSubview(container, v);
    // The container's bounds, not its frame, because the child is placed in the container's own
    // coordinates.
    ui::setFrame(v, ui::bounds(container));
    ui::setAutoresizingMask(v, ui::FlexibleAll);
    appearWithParent(parent, child, true);
    child->didMoveToParentViewController(parent);
}

void zv_removeSubViewControllerAndView(ui::ViewController *parent, ui::ViewController *child) {
    // A child that belongs to another parent is left alone.
    if (!parent || !child || child->parentViewController() != parent)
        return;
    child->willMoveToParentViewController(nullptr);
    appearWithParent(parent, child, false);
    // Asking for view() here could build a view just to remove it.
    ui::removeFromSuperview(child->viewIfLoaded());
    child->removeFromParentViewController();
}

ui::ViewController *zv_topViewController() {
    return topViewControllerWithRootViewController(ui::Application::shared().rootViewController());
}

ui::ViewController *topViewControllerWithRootViewController(ui::ViewController *root) {
    return ui::ViewController::topViewControllerWithRootViewController(root);
}

} // namespace SubVC
