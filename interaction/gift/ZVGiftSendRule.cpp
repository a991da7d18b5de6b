/*
 * Works out what a press on send leads to through a chain of early returns, where the first check
 * that fails decides; it changes nothing itself.
 */
#include "interaction/gift/ZVGiftSendRule.h"

#include "app/net/GiftModel.h"
#include "app/session/UserItem.h"
#include "interaction/gift/ZVGiftDataManager.h"

ZVGiftSendOutcome evaluateGiftSend(const GiftModel *gift, const UserItem *user, bool playerForbidsGifts) {
    if (!gift)
        return ZVGiftSendOutcome::NoGift;
    if (!user)
        return ZVGiftSendOutcome::Nothing;
    // Affordability comes before the player's ban: a coin gift priced 50 that the user can't pay
    // gives CoinShort even while gifts are forbidden.
    if (!ZVGiftDataManager::isPayable(*gift, *user)) {
        // A negative price would credit the balance: it is never payable, like an unknown type.
        if (gift->price() >= 0 && gift->price_type() == QLatin1String("coin"))
            return ZVGiftSendOutcome::CoinShort;
        if (gift->price() >= 0 && gift->price_type() == QLatin1String("cash"))
            return ZVGiftSendOutcome::CashShort;
        return ZVGiftSendOutcome::Nothing;
    }
    if (playerForbidsGifts)
        return ZVGiftSendOutcome::Forbidden;
    return ZVGiftSendOutcome::Send;
}
