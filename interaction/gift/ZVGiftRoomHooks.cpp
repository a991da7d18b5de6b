#include "interaction/gift/ZVGiftRoomHooks.h"

#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/gift/ZVPortraitGiftView.h"
#include "room/LivingRoomViewModel.h"
#include "room/ZVLivingRoomHooks.h"

void installGiftRoomHooks() {
    ZVLivingRoomHooks &hooks = ZVLivingRoomHooks::shared();
    hooks.showPortraitGiftView = [](ZVLivingRoomViewController *) -> QWidget * {
        auto *panel = new ZVPortraitGiftView;
        panel->showWithModel(&LivingRoomViewModel::manager());
        return panel;
    };
    hooks.dismissGiftView = [](QWidget *panel) {
        if (auto *gifts = qobject_cast<ZVGiftPanelView *>(panel))
            gifts->dismiss();
    };
    hooks.makeGiftFlashPanel = [](ZVLivingRoomViewController *) -> QWidget * {
        return new GiftFlashPanelView;
    };
    hooks.addFlashMessage = [](QWidget *panel, const std::shared_ptr<RCRichMessage> &line) {
        if (auto *flashes = qobject_cast<GiftFlashPanelView *>(panel)) {
            flashes->addFlashMessage(line);
            flashes->checkFlahMessage();
        }
    };
}
