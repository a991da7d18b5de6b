#pragma once

class QWidget;
namespace ui {
class ViewController;
}

// Child controllers, and the top-most controller on screen.
namespace SubVC {

// Adds the child and its view (unchanged) to the parent.
void zv_addSubViewControllerAndView(ui::ViewController *parent, ui::ViewController *child);
// Adds the child with its view filling `container` and following its size.
void zv_addSubViewController(ui::ViewController *parent, ui::ViewController *child, QWidget *container);
void zv_removeSubViewControllerAndView(ui::ViewController *parent, ui::ViewController *child);
// From the key window's root controller.
ui::ViewController *zv_topViewController();
ui::ViewController *topViewControllerWithRootViewController(ui::ViewController *root);

} // namespace SubVC
