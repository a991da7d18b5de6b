/*
 * Answers a container's three orientation questions by passing each to the controller in front, or
 * to the base class's own answer when front is null.
 */
#include "platform/ui/controllers/Rotation_IOS6.h"

#include "platform/ui/controllers/ViewController.h"

namespace ui::Rotation_IOS6 {

bool shouldAutorotate(ViewController *container, ViewController *front) {
    // The qualified name bypasses virtual dispatch: TabBarController's override calls this
    // function, so a plain call would recurse without end.
    return front ? front->shouldAutorotate() : container->ViewController::shouldAutorotate();
}

unsigned supportedInterfaceOrientations(ViewController *container, ViewController *front) {
    return front ? front->supportedInterfaceOrientations()
                 : container->ViewController::supportedInterfaceOrientations();
}

InterfaceOrientation preferredInterfaceOrientationForPresentation(ViewController *container,
                                                                  ViewController *front) {
    return front ? front->preferredInterfaceOrientationForPresentation()
                 : container->ViewController::preferredInterfaceOrientationForPresentation();
}

} // namespace ui::Rotation_IOS6
