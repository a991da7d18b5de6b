/*
 * Fills the player's shared hooks with functions that raise and close the share sheet and the
 * login panel. The room and the sheet are looked up when a hook runs, not when it is installed, so
 * installing creates neither.
 */
#include "usercentre/ZVUserCentrePlayerHooks.h"

#include "player/QVPlayerHooks.h"
#include "room/LivingRoomViewModel.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVSocalView.h"

void installUserCentrePlayerHooks() {
    QVPlayerHooks &hooks = QVPlayerHooks::shared();
    hooks.showShareSheet = [](bool landscape, std::function<void()> closed) {
        LivingRoomViewModel *room = &LivingRoomViewModel::manager();
        ZVSocalView &sheet = ZVSocalView::manager();
        if (landscape)
            sheet.showLandscapeWithShareModel(room->shareModel(), room, std::move(closed));
        else
            sheet.showPortraitWithShareModel(room->shareModel(), room, std::move(closed));
    };
    hooks.dismissShareSheet = [] { ZVSocalView::manager().dismiss(); };
    // A portrait sheet stays up here, unlike with dismissShareSheet, which closes either kind.
    hooks.dismissLandscapeShareSheet = [] {
        ZVSocalView &sheet = ZVSocalView::manager();
        if (sheet.isShowingLandScapeView() && sheet.isVisible())
            sheet.dismiss();
    };
    hooks.showLoginPanel = [](ui::ViewController *screen) {
        ZVLoginPanelViewController::showOnViewController(screen);
    };
    // The login panel raised from the player is closed by itself rather than by announcing a
    // login that did not happen.
    hooks.dismissLoginPanel = [](ui::ViewController *screen) {
        // With nothing presented, or some other screen presented, the cast gives null and nothing
        // is closed.
        if (auto *panel = dynamic_cast<ZVLoginPanelViewController *>(screen->presentedViewController()))
            panel->dismiss();
    };
}
