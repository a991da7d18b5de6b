#pragma once

#include "platform/ui/system/Orientation.h"

namespace ui {

class ViewController;

// How the containers (tab bar and navigation controllers) answer the orientation questions: with the
// answers of the screen in front of them (the selected tab, the top of the stack), so that every
// container follows the screen the user sees. A container with nothing in front answers as a plain
// controller does.
namespace Rotation_IOS6 {
bool shouldAutorotate(ViewController *container, ViewController *front);
unsigned supportedInterfaceOrientations(ViewController *container, ViewController *front);
InterfaceOrientation preferredInterfaceOrientationForPresentation(ViewController *container,
                                                                  ViewController *front);
} // namespace Rotation_IOS6

} // namespace ui
