#pragma once

#include "platform/ui/system/Window.h"

// W of the discovery screens' sizes: the width of the main screen's bounds in points.
inline qreal mainScreenWidth() {
    return ui::Screen::mainScreen().bounds().width();
}
