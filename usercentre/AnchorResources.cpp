/*
 * Registers the app's resources and then the anchor set, once, on the first call.
 */
#include "usercentre/AnchorResources.h"

#include "app/AppResources.h"

#include <QtGlobal>

static void registerAnchorResources() {
    Q_INIT_RESOURCE(anchor);
}

void initAnchorResources() {
    static const bool done = [] {
        initAppResources();
        registerAnchorResources();
        return true;
    }();
    (void)done;
}
