/*
 * Checks how a feed item is filled from JSON, archived, compared and turned into display text or
 * an anchor. Two builders exist and fill different fields, so the choice of builder decides what a
 * test can look at: equality and online texts use the list-record builder, while archiving and the
 * anchor need the mapper. Fields that were not filled stay null or 0, and several checks rely on
 * null being distinct from empty.
 */
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/AnchorItem.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// Here online and vdo_status are numbers while follow_number and followed are text, so one record
// exercises both forms.
const char *kRoomJSON = R"({
    "img": "cover.png", "avatar": "a.png", "jump_type": "20", "room_name": "R", "room_master": "M",
    "game_id": "3", "title": "T", "chatroom_id": "c1", "online": 12345, "nick_name": "N", "column_id": "col",
    "url": "http://x", "jump_id": "1024", "game_name": "G", "vdoid": "v", "follow_number": "77",
    "tag": "热", "tag_color": "#ff0000", "acc_id": "u9", "followed": "1", "master_detail": "hi",
    "roomt_id": "88", "vdo_status": 1})";

// This builder leaves tag, roomt_id and vdo_status unfilled, so tests that need those call the
// mapper instead.
std::shared_ptr<IdsFeedItem> feed(const QJsonObject &o) {
    return ZVModel::modelFromDictionary<IdsFeedItem>(o);
}
} // namespace

TEST(FeedItem, TheTwoBuildersFillDifferentFields) {
    const QJsonObject o = QJsonDocument::fromJson(kRoomJSON).object();
    auto listRecord = ZVModel::modelFromDictionary<IdsFeedItem>(o);
    EXPECT_EQ(listRecord->online(), "12345");
    EXPECT_EQ(listRecord->acc_id(), "u9");
    EXPECT_TRUE(listRecord->tag().isNull());
    EXPECT_TRUE(listRecord->roomt_id().isNull());
    EXPECT_EQ(listRecord->vdo_status(), 0);

    auto mapped = ZVJSONMapper::modelWithJSON<IdsFeedItem>(o);
    EXPECT_EQ(mapped->tag(), "热");
    EXPECT_EQ(mapped->roomt_id(), "88");
    EXPECT_EQ(mapped->vdo_status(), 1);
    EXPECT_EQ(mapped->master_detail(), "hi");
}

TEST(FeedItem, HistoryArchiveKeepsItsSubset) {
    auto room = ZVJSONMapper::modelWithJSON<IdsFeedItem>(QJsonDocument::fromJson(kRoomJSON).object());
    // Set by hand, as the JSON has no play date; the quarter second shows that the fraction
    // survives archiving.
    room->setLastPlayDate(1700000000.25);
    auto back = ZVJSONMapper::unarchive<IdsFeedItem>(ZVJSONMapper::archive(*room));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->img(), "cover.png");
    EXPECT_EQ(back->jump_id(), "1024");
    EXPECT_EQ(back->tag_color(), "#ff0000");
    EXPECT_DOUBLE_EQ(back->lastPlayDate(), 1700000000.25);
    for (const QString &lost : {back->game_id(), back->vdoid(), back->follow_number(), back->acc_id(),
                                back->followed(), back->master_detail(), back->roomt_id()})
        EXPECT_TRUE(lost.isNull());
    EXPECT_EQ(back->vdo_status(), 0);
    // The anchor takes its id from acc_id, which the archive leaves out.
    EXPECT_TRUE(back->anchor()->id().isNull());
    // Well formed, but it names another class, so it must be refused and not read as an item with
    // empty fields.
    EXPECT_FALSE(ZVJSONMapper::unarchive<IdsFeedItem>("{\"class\":\"UserItem\",\"v\":1,\"fields\":{}}"));
    EXPECT_FALSE(ZVJSONMapper::unarchive<IdsFeedItem>("garbage"));
}

TEST(FeedItem, EqualityTable) {
    struct Row {
        const char *name;
        QJsonObject a, b;
        bool equal;
    };
    // One matching id is enough, whether jump_id, column_id or acc_id: jumps 1 and 2 are equal
    // when both have column c. Two empty texts match, but two absent ones don't.
    const std::vector<Row> rows = {
        {"same jump id", {{"jump_id", "1"}, {"img", "x"}}, {{"jump_id", "1"}, {"img", "y"}}, true},
        {"different jump, same column",
         {{"jump_id", "1"}, {"column_id", "c"}},
         {{"jump_id", "2"}, {"column_id", "c"}},
         true},
        {"same account only", {{"acc_id", "u"}}, {{"acc_id", "u"}}, true},
        {"all absent", {}, {}, false},
        {"empty texts match", {{"jump_id", ""}}, {{"jump_id", ""}}, true},
        {"different everything",
         {{"jump_id", "1"}, {"acc_id", "u"}},
         {{"jump_id", "2"}, {"acc_id", "v"}},
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(feed(row.a)->isEqual(feed(row.b).get()), row.equal);
    }
    // With no ids there is nothing to match on, so such an item doesn't even equal itself, and a
    // search by isEqual can't find it.
    auto idless = feed({});
    EXPECT_FALSE(idless->isEqual(idless.get()));
}

TEST(FeedItem, AnchorAndOnlineTexts) {
    struct Row {
        QJsonValue online;
        const char *shown;
    };
    // From 10000 up, the count is shown in units of ten thousand with one decimal: 12345 / 10000 =
    // 1.2345, shown as 1.2万. Text counts by its leading digits, so "12abc" gives 12 and "abc"
    // gives 0.
    for (const Row &row : std::vector<Row>{{"9999", "9999"},
                                           {"10000", "1.0万"},
                                           {"12345", "1.2万"},
                                           {"abc", "0"},
                                           {QJsonValue(QJsonValue::Undefined), "0"},
                                           {"12abc", "12"}}) {
        QJsonObject o;
        // An undefined value in a row means the key is missing from the record.
        if (!row.online.isUndefined())
            o.insert("online", row.online);
        EXPECT_EQ(feed(o)->friendlyOnlineString(), QString::fromUtf8(row.shown));
    }

    struct FollowRow {
        QJsonValue followed;
        bool expected;
    };
    for (const FollowRow &row : std::vector<FollowRow>{{"1", true},
                                                       {"0", false},
                                                       {"true", true},
                                                       {"YES", true},
                                                       {"", false},
                                                       {QJsonValue(QJsonValue::Undefined), false}}) {
        QJsonObject o{{"acc_id", "u1"}, {"follow_number", "-5"}, {"roomt_id", "9"}, {"vdo_status", 1}};
        if (!row.followed.isUndefined())
            o.insert("followed", row.followed);
        // The room id and the living state come from roomt_id and vdo_status, which only the
        // mapper fills.
        auto anchor = ZVJSONMapper::modelWithJSON<IdsFeedItem>(o)->anchor();
        EXPECT_EQ(anchor->followed(), row.expected);
        EXPECT_EQ(anchor->id(), "u1");
        EXPECT_EQ(anchor->follow_number(), 0u); // a negative count reads as none, not as a huge one
        EXPECT_EQ(anchor->room_id(), "9");
        EXPECT_TRUE(anchor->isLiving());
        EXPECT_TRUE(anchor->isAnchor());
    }
}
