/*
 * Takes a gift's price from the local balance and can put it back. take returns a debit that
 * remembers the login, type and amount, or one with amount 0 when nothing was taken; giveBack
 * ignores the latter, so callers need no check.
 */
#include "interaction/gift/ZVGiftDebit.h"

#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"

#include <QJsonObject>

#include <utility>

namespace {

const QString kCoin = QStringLiteral("coin");
const QString kCash = QStringLiteral("cash");

} // namespace

ZVGiftDebit ZVGiftDebit::take(qint64 price, const QString &priceType) {
    ZVGiftDebit debit;
    UserViewModel &users = UserViewModel::sharedInstance();
    if (price <= 0 || (priceType != kCoin && priceType != kCash) || !users.isLogin())
        return debit;
    debit.m_login = users.curUserAll();
    debit.m_priceType = priceType;
    debit.m_amount = price;
    users.curUserAll()->user()->consumePrice(price, priceType);
    return debit;
}

void ZVGiftDebit::giveBack() {
    // Zeroed before anything else, so a second call, even one made during the merge below, finds 0
    // and returns.
    const qint64 amount = std::exchange(m_amount, 0);
    const std::shared_ptr<UserAllItem> login = m_login.lock();
    UserViewModel &users = UserViewModel::sharedInstance();
    if (amount <= 0 || !login || users.curUserAll() != login || !login->user())
        return;
    const std::shared_ptr<UserItem> user = login->user();
    // Adds to the present balance and merges the sum, not the difference: with 70 coins left after
    // a debit of 30, the merge gets 100.
    const qint64 balance = (m_priceType == kCoin ? user->coin() : user->cash()) + amount;
    // Through the merge, so that every view of the balance hears of it and the record is stored.
    users.localUpdateUserInfo(QJsonObject{{QStringLiteral("user"), QJsonObject{{m_priceType, balance}}}});
    users.getCurUserInfo();
}
