/*
 * Checks the user, anchor and combined login records as plain data, without a server. The mapper
 * builds each record from JSON; the tests then read it through its accessors, change it with price
 * calls, or send it through archive, copy and merge. They pin down the display texts, which values
 * may reach storage, when two records count as equal, and which nested records are shared or
 * updated in place.
 */
#include "app/net/ZVJSONMapper.h"
#include "app/session/AnchorItem.h"
#include "app/session/UserAllItem.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
std::shared_ptr<UserItem> user(const QJsonObject &o) {
    return ZVJSONMapper::modelWithJSON<UserItem>(o);
}
} // namespace

TEST(SessionRecords, DisplayTexts) {
    struct Row {
        qint64 gender, age;
        quint64 followers;
        qint64 coin;
        const char *genderText, *ageText, *followText, *coinText;
    };
    // The rows sit on the edges: 9999 is written out, 10000 becomes 1.0 of the larger unit and
    // 12345 becomes 1.2. Genders 0 and 3 and ages 0 and -1 read as not filled in.
    const std::vector<Row> rows = {
        {0, 0, 9999, 9999, "未填写", "未填写", "9999 粉丝", "9999"},
        {1, 25, 10000, 10000, "男", "25岁", "1.0w 粉丝", "1.0万"},
        {2, -1, 12345, 12345, "女", "未填写", "1.2w 粉丝", "1.2万"},
        {3, 1, 0, -5, "未填写", "1岁", "0 粉丝", "-5"},
    };
    for (const Row &r : rows) {
        // Coin and cash get the same number, so one expected text serves both. The cast is there
        // because QJsonValue has no constructor for quint64.
        auto u = user(QJsonObject{{"gender", r.gender},
                                  {"age", r.age},
                                  {"follow_number", qint64(r.followers)},
                                  {"coin", r.coin},
                                  {"cash", r.coin}});
        EXPECT_EQ(u->genderString(), QString::fromUtf8(r.genderText));
        EXPECT_EQ(u->ageString(), QString::fromUtf8(r.ageText));
        EXPECT_EQ(u->followNumString(), QString::fromUtf8(r.followText));
        EXPECT_EQ(u->friendlyCoinString(), QString::fromUtf8(r.coinText));
        EXPECT_EQ(u->friendlyCashString(), QString::fromUtf8(r.coinText));
    }
    const auto coloured = user(QJsonObject{{"follow_number", 12345}})->attributedFollowNumString();
    // Four characters is the length of "1.2w", the count without its label.
    EXPECT_EQ(coloured.colouredLength, 4);
    EXPECT_EQ(coloured.colour, QColor(246, 146, 0));
}

TEST(SessionRecords, PriceOperations) {
    auto u = user(QJsonObject{{"coin", 100}, {"cash", 50}});
    // A price equal to the balance is still affordable: 100 of 100 passes, 51 of 50 does not. An
    // unknown currency fails even at price 0, and the calls below change neither balance for it.
    EXPECT_TRUE(u->isSatisfiedPrice(100, "coin"));
    EXPECT_FALSE(u->isSatisfiedPrice(51, "cash"));
    EXPECT_FALSE(u->isSatisfiedPrice(0, "gold"));
    u->consumePrice(30, "coin");
    u->consumePrice(60, "cash"); // no check: may go below 0
    u->consumePrice(10, "gold");
    EXPECT_EQ(u->coin(), 70);
    EXPECT_EQ(u->cash(), -10);
    u->increasePrice(10, "cash");
    u->increasePrice(10, "gold");
    EXPECT_EQ(u->cash(), 0);
    EXPECT_EQ(u->coin(), 70);
}

TEST(SessionRecords, EqualityByIdAndAnchorKeys) {
    auto a = user(QJsonObject{{"id", "1"}, {"coin", 5}});
    auto b = user(QJsonObject{{"id", "1"}, {"coin", 9}, {"nick_name", "x"}});
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(user(QJsonObject{{"id", "2"}}).get()));
    // A missing id matches nothing, not even another missing one.
    EXPECT_FALSE(user({})->isEqual(user({}).get()));
    // The anchor record reads its id from "acc_id".
    auto anchor = ZVJSONMapper::modelWithJSON<AnchorItem>(QJsonObject{{"acc_id", "1"}, {"id", "zzz"}});
    EXPECT_EQ(anchor->id(), "1");
    // Equality goes by id across record types: a user equals an anchor with the same id.
    EXPECT_TRUE(a->isEqual(anchor.get()));
}

TEST(SessionRecords, MobileDisplayNeverReachesStorage) {
    auto u = user(QJsonObject{{"id", "1"}});
    EXPECT_EQ(u->mobile(), "未绑定");
    // The placeholder comes from the accessor. The round trip shows that the stored value stays
    // null, so an unbound account can still be told from a bound one.
    auto back = ZVJSONMapper::unarchive<UserItem>(ZVJSONMapper::archive(*u));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->storedMobile().isNull());
    EXPECT_FALSE(ZVJSONMapper::toJSONObject(*u).contains("mobile"));
    EXPECT_EQ(user(QJsonObject{{"mobile", "138"}})->mobile(), "138");
}

TEST(SessionRecords, ArchiveCopyAndMergeKeepSharedNestedRecords) {
    // The mapper turns the string "7" into 7 and the number 1 into true. 9007199254740993 is 2^53
    // + 1, which a double can't hold: a detour through one would give 9007199254740992.
    auto all = ZVJSONMapper::modelWithJSON<UserAllItem>(QJsonDocument::fromJson(R"({
        "user": {"id": "42", "coin": "7", "golds": 9007199254740993, "is_master": 1, "nick_name": ""},
        "token": {"id": "t"}})")
                                                            .object());
    ASSERT_TRUE(all->user());
    EXPECT_EQ(all->user()->coin(), 7);
    EXPECT_EQ(all->user()->golds(), 9007199254740993LL);
    EXPECT_TRUE(all->user()->is_master());
    EXPECT_FALSE(all->room());

    auto back = ZVJSONMapper::unarchive<UserAllItem>(ZVJSONMapper::archive(*all));
    ASSERT_TRUE(back && back->user() && back->token());
    EXPECT_EQ(back->user()->golds(), 9007199254740993LL);
    EXPECT_FALSE(back->user()->nick_name().isNull()); // empty stays empty
    EXPECT_TRUE(back->user()->avatar().isNull());     // absent stays absent
    EXPECT_FALSE(back->room());

    auto copy = ZVJSONMapper::copy(*all);
    EXPECT_EQ(copy->user(), all->user()); // nested records shared, not copied
    EXPECT_NE(copy, all);

    const auto liveUser = all->user();
    // The update changes a user that exists and brings a room the record didn't have, so it covers
    // both updating a nested record and creating one.
    ZVJSONMapper::merge(*all,
                        QJsonObject{{"user", QJsonObject{{"coin", 5}}}, {"room", QJsonObject{{"id", "r1"}}}});
    EXPECT_EQ(all->user(), liveUser); // updated in place
    // Read through the pointer taken before the merge: whoever already holds the nested user sees
    // the new balance.
    EXPECT_EQ(liveUser->coin(), 5);
    EXPECT_EQ(liveUser->id(), "42"); // keys the update lacks keep their values
    ASSERT_TRUE(all->room());
    EXPECT_EQ(all->room()->id(), "r1");
}
