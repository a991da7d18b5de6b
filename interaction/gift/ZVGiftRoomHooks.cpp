/*
 * Fills the function slots of two shared hook objects, one for the live room and one for the
 * player, so that those screens open and close gift displays while handling only plain QWidget
 * pointers. Each show hook makes a fresh panel, shows it with the shared room model and returns
 * it; the same pointer can later go to the dismiss hook, which both installers set to one
 * function.
 */
#include "interaction/gift/ZVGiftRoomHooks.h"

#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/gift/ZVLandGiftView.h"
#include "interaction/gift/ZVPortraitGiftView.h"
#include "player/QVPlayerHooks.h"
#include "room/LivingRoomViewModel.h"
#include "room/ZVLivingRoomHooks.h"

namespace {

// Casts to the base the portrait and landscape panels share, so one function closes either. A null
// pointer or another kind of widget fails the cast and is ignored.
void dismissGiftPanel(QWidget *panel) {
    if (auto *gifts = qobject_cast<ZVGiftPanelView *>(panel))
        gifts->dismiss();
}

} // namespace

void installGiftRoomHooks() {
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    hooks.showPortraitGiftView = [](ZVLivingRoomViewController *) -> QWidget * {
        auto *panel = new ZVPortraitGiftView;
        panel->showWithModel(&LivingRoomViewModel::manager());
        return panel;
    };
    hooks.dismissGiftView = dismissGiftPanel;
    hooks.makeGiftFlashPanel = [](ZVLivingRoomViewController *) -> QWidget * {
        return new GiftFlashPanelView;
    };
    // The panel comes back as a bare QWidget, so it is cast again; a line for any other widget is
    // dropped. The message is added before the check, so the check can already see it.
    hooks.addFlashMessage = [](QWidget *panel, const std::shared_ptr<RCRichMessage> &line) {
        if (auto *flashes = qobject_cast<GiftFlashPanelView *>(panel)) {
            flashes->addFlashMessage(line);
            flashes->checkFlahMessage();
        }
    };
}

void installGiftPlayerHooks() {
    QVPlayerHooks &hooks = QVPlayerHooks::shared();
    hooks.showPortraitGiftView = []() -> QWidget * {
        auto *panel = new ZVPortraitGiftView;
        panel->showWithModel(&LivingRoomViewModel::manager());
        return panel;
    };
    hooks.showLandscapeGiftView = [](std::function<void()> portraitThenRecharge) -> QWidget * {
        auto *panel = new ZVLandGiftView;
        // Runs from the panel's goToRecharge, after its dismissal. The player's callback comes
        // first, so its turn to portrait is requested before the recharge screen is presented; an
        // empty callback is skipped.
        panel->showPortraitThenRechargeBlock = [portraitThenRecharge = std::move(portraitThenRecharge)] {
            if (portraitThenRecharge)
                portraitThenRecharge();
            ZVPortraitGiftView::presentRechargeScreen();
        };
        panel->showWithModel(&LivingRoomViewModel::manager());
        return panel;
    };
    hooks.dismissGiftView = dismissGiftPanel;
}
