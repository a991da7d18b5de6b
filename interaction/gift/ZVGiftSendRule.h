#pragma once

class GiftModel;
class UserItem;

// What pressing "赠送" does, decided the same way by both gift panels, in this order: a gift
// must be chosen; its balance must cover it ("coin" short closes the panel, "cash" short asks
// about recharging, a price nobody can pay does nothing); the player must not forbid gifts.
enum class ZVGiftSendOutcome {
    NoGift,    // "请选中礼物"
    CoinShort, // "Zorv毛不够用", then the panel closes
    CashShort, // the recharge alert; the panel stays
    Nothing,   // an unknown price type, a negative price or nobody logged in
    Forbidden, // "现在不能再送礼物了"
    Send,
};

ZVGiftSendOutcome evaluateGiftSend(const GiftModel *gift, const UserItem *user, bool playerForbidsGifts);
