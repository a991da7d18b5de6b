/*
 * Registers the app's and the gift resources on the first call; later calls do nothing.
 */
#include "interaction/gift/GiftResources.h"

#include "app/AppResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper stands at global scope.
static void registerGiftResources() {
    Q_INIT_RESOURCE(gift);
}

void initGiftResources() {
    static const bool done = [] {
        initAppResources();
        registerGiftResources();
        return true;
    }();
    (void)done;
}
