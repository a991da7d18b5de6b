/*
 * Walks the shared application's window list from its end, so the last listed normal-level window
 * wins.
 */
#include "app/util/UIApplication+Util.h"

#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"

namespace UIApplicationUtil {

ui::Window *topValideWindow() {
    const QList<ui::Window *> windows = ui::Application::shared().windows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->windowLevel() == ui::WindowLevelNormal)
            return *it;
    // Also reached when the list is empty.
    return ui::Application::shared().delegateWindow();
}

} // namespace UIApplicationUtil
