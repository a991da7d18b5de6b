// What pressing "赠送" does, as both gift panels decide it.
#include "app/net/GiftModel.h"
#include "app/session/UserItem.h"
#include "interaction/gift/ZVGiftSendRule.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<GiftModel> gift(qint64 price, const QString &type) {
    auto g = std::make_shared<GiftModel>();
    g->setGiftID(1);
    g->setPrice(price);
    g->setPrice_type(type);
    return g;
}

} // namespace

// The balance test lets an exact match through: 100 coins buy a gift of 100, while 101 falls
// short. A price of -5 would pass any such test, so it must end as Nothing and not as Send. The
// two forbidden rows fix the order: a cash price of 11 against 10 answers CashShort even when
// sending is forbidden.
TEST(GiftSendRuleTest, OutcomesInTheirOrder) {
    UserItem user;
    user.setCoin(100);
    user.setCash(10);
    struct Row {
        const char *what;
        std::shared_ptr<GiftModel> gift;
        bool forbidden;
        ZVGiftSendOutcome outcome;
    } rows[] = {
        {"nothing chosen", nullptr, false, ZVGiftSendOutcome::NoGift},
        {"coin short", gift(101, "coin"), false, ZVGiftSendOutcome::CoinShort},
        {"cash short", gift(11, "cash"), false, ZVGiftSendOutcome::CashShort},
        {"unknown type", gift(1, "diamond"), false, ZVGiftSendOutcome::Nothing},
        {"negative price", gift(-5, "coin"), false, ZVGiftSendOutcome::Nothing},
        {"coin exactly", gift(100, "coin"), false, ZVGiftSendOutcome::Send},
        {"cash exactly", gift(10, "cash"), false, ZVGiftSendOutcome::Send},
        {"forbidden after the balance passed", gift(1, "coin"), true, ZVGiftSendOutcome::Forbidden},
        {"short wins over forbidden", gift(11, "cash"), true, ZVGiftSendOutcome::CashShort},
    };
    for (const Row &row : rows)
        EXPECT_EQ(evaluateGiftSend(row.gift.get(), &user, row.forbidden), row.outcome) << row.what;
    // A gift the user above could afford still gives Nothing when there is no user, so the balance
    // is never read from a null pointer.
    EXPECT_EQ(evaluateGiftSend(gift(1, "coin").get(), nullptr, false), ZVGiftSendOutcome::Nothing);
}
