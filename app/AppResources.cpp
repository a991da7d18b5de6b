/*
 * Registers the zorv resources on the first initAppResources() call; later calls do nothing.
 */
#include "app/AppResources.h"

#include <QtGlobal>

static void registerZorvResources() {
    Q_INIT_RESOURCE(zorv);
}

void initAppResources() {
    static const bool done = [] {
        registerZorvResources();
        return true;
    }();
    (void)done;
}
