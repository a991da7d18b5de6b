/*
 * Registers the app's resources and then the keyboards' own inside a function-local static, so
 * later calls do nothing.
 */
#include "interaction/keyboard/KeyboardResources.h"

#include "app/AppResources.h"

#include <QtGlobal>

static void registerKeyboardResources() {
    Q_INIT_RESOURCE(keyboard);
}

void initKeyboardResources() {
    static const bool done = [] {
        initAppResources();
        registerKeyboardResources();
        return true;
    }();
    (void)done;
}
