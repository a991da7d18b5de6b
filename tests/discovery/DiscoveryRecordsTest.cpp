// The discovery records as both builders make them, and the home cell sizes.
#include "app/net/ZVJSONMapper.h"
#include "discovery/AdBanner.h"
#include "discovery/AdHotcolonm.h"
#include "discovery/IdsCategoryItem.h"
#include "discovery/LivingCategory.h"
#include "discovery/RefreshLivingItem.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {
// Builds discovery records from literal JSON and checks which keys end up in them, when two
// records count as equal and which cell size a section style gives. The sample section goes
// through both ZVModel and ZVJSONMapper, so their results can be set side by side; the older
// layout records go through ZVModel alone. The sample is constant, and the test that needs
// variants changes a copy.
const QJsonObject kSection{{"name", "hot"},
                           {"style", "14"},
                           {"title", ""},
                           {"tag", "精选"},
                           {"jump_type", "50"},
                           {"jump_id", "7"},
                           {"data", QJsonArray{QJsonObject{{"jump_id", "10001"},
                                                           {"img", "http://127.0.0.1/static/cover/10001.jpg"},
                                                           {"tag", "新秀"},
                                                           {"tag_color", "#FF5A5A"},
                                                           {"vdo_status", 1}}}}};
} // namespace

TEST(DiscoveryRecords, TheSectionKeepsRoomTagsOnlyWhenTheMapperBuildsIt) {
    const auto model = ZVModel::modelFromDictionary<IdsCategoryItem>(kSection);
    const auto mapped = ZVJSONMapper::modelWithJSON<IdsCategoryItem>(kSection);
    // These checks hold for both builders; the room tags, where they part, are checked after the
    // loop.
    for (const auto &section : {model, mapped}) {
        ASSERT_TRUE(section);
        EXPECT_EQ(section->name(), "hot");
        // The style arrives as the text "14" and is read here as a number.
        EXPECT_EQ(section->styleValue(), 14);
        EXPECT_TRUE(section->title().isEmpty());
        EXPECT_FALSE(section->title().isNull()); // present though empty: the section has a header
        EXPECT_EQ(section->jump_type(), "50");
        EXPECT_EQ(section->jump_id(), "7");
        EXPECT_FALSE(section->offersUrl());
        ASSERT_EQ(section->data().size(), 1);
        EXPECT_EQ(section->data()[0]->jump_id(), "10001");
    }
    // Null, not merely empty: this builder leaves both tag fields unset although the JSON has
    // them.
    EXPECT_TRUE(model->data()[0]->tag().isNull());
    EXPECT_TRUE(model->data()[0]->tag_color().isNull());
    EXPECT_EQ(mapped->data()[0]->tag(), "新秀");
    EXPECT_EQ(mapped->data()[0]->tag_color(), "#FF5A5A");
    EXPECT_EQ(mapped->data()[0]->vdo_status(), 1);

    // Style and rooms change while the name stays "hot", so the two records still have to be
    // equal.
    QJsonObject renamed = kSection;
    renamed.insert("style", "11");
    renamed.insert("data", QJsonArray());
    const auto other = ZVModel::modelFromDictionary<IdsCategoryItem>(renamed);
    EXPECT_TRUE(other->data().isEmpty());
    EXPECT_TRUE(other->isEqual(model.get())); // equal by name
    // Equal records need equal hashes, or a hashed container could hold the same section twice.
    EXPECT_EQ(other->hash(), model->hash());
    // Now the name differs as well, and that alone turns the result.
    renamed.insert("name", "other");
    EXPECT_FALSE(ZVModel::modelFromDictionary<IdsCategoryItem>(renamed)->isEqual(model.get()));
}

TEST(DiscoveryRecords, CellSizesFollowTheSectionStyle) {
    // For a width of 375, style 11 is 16:9: 375 * 9 / 16 = 210.9375. Style 13 is 20 narrower but
    // keeps that height. Style 14 fits two cells in a row, (375 - 30) / 2 = 172.5, with a 16:9
    // picture of 97.03125 and 34 more below. An unknown, empty or non-numeric style gives a zero
    // size, not an error.
    const struct {
        const char *style;
        QSizeF size;
    } cases[] = {
        {"11", {375, 210.9375}}, {"12", {375, 94}},   {"13", {355, 210.9375}}, {"14", {172.5, 97.03125 + 34}},
        {"91", {355, 60}},       {"92", {172.5, 60}}, {"77", {0, 0}},          {"", {0, 0}},
        {"abc", {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        IdsCategoryItem section;
        section.setStyle(QString::fromLatin1(c.style));
        // QSizeF compares with a small tolerance, so rounding in the last digits does not matter.
        EXPECT_EQ(section.itemSizeAccordingStyle(375), c.size);
    }
}

TEST(DiscoveryRecords, OlderLayoutRecordsBuildTheirNestedRecordsFromTheirOwnKeys) {
    // The second entry lacks text and url, and must still become a record.
    const QJsonArray entries{QJsonObject{{"column", "a"}, {"image", "i1"}, {"text", "t1"}, {"url", "u1"}},
                             QJsonObject{{"column", "b"}, {"image", "i2"}}};
    // Both outer types read the same JSON and give the same kind of list, so one loop covers both.
    for (const auto &banners :
         {ZVModel::modelFromDictionary<AdBanner>({{"name", "n"}, {"data", entries}})->banner(),
          ZVModel::modelFromDictionary<AdHotcolonm>({{"name", "n"}, {"data", entries}})->banner()}) {
        ASSERT_EQ(banners.size(), 2);
        EXPECT_EQ(banners[0]->column(), "a");
        EXPECT_EQ(banners[1]->image(), "i2");
        // The other record has nothing but a column, so matching columns are enough for equality.
        EXPECT_TRUE(banners[0]->isEqual(ZVModel::modelFromDictionary<AdBannerItem>({{"column", "a"}}).get()));
    }

    const QJsonObject categoryJson{
        {"title", "t"}, {"data", QJsonArray()}, {"more", QJsonObject{{"url", "m"}}}};
    const auto category = ZVModel::modelFromDictionary<LivingCategory>(categoryJson);
    EXPECT_TRUE(category->livingItems().isEmpty());
    // Asserted, because the lines below dereference it.
    ASSERT_TRUE(category->more());
    EXPECT_EQ(category->more()->url(), "m");
    EXPECT_TRUE(
        category->more()->isEqual(ZVModel::modelFromDictionary<LivingMoreItem>({{"url", "m"}}).get()));
    // Only the url differs from the record above, and it decides.
    EXPECT_FALSE(
        category->more()->isEqual(ZVModel::modelFromDictionary<LivingMoreItem>({{"url", "x"}}).get()));
    // The rooms are read from the key "data" although the accessor is livingItems; title and more
    // may be missing.
    const auto withRooms =
        ZVModel::modelFromDictionary<LivingCategory>({{"data", QJsonArray{QJsonObject{{"column", "c"}}}}});
    ASSERT_EQ(withRooms->livingItems().size(), 1);
    EXPECT_EQ(withRooms->livingItems()[0]->column(), "c");

    const QJsonObject roomJson{{"roomid", "1"},
                               {"video", QJsonArray{QJsonObject{{"format", "hd"}, {"url", "v"}}}}};
    const auto room = ZVModel::modelFromDictionary<RefreshLivingItem>(roomJson);
    // Here too key and accessor differ: "video" in the JSON fills videos().
    ASSERT_EQ(room->videos().size(), 1);
    EXPECT_EQ(room->videos()[0]->format(), "hd");

    // Records without an identifying field equal only themselves.
    EXPECT_TRUE(room->isEqual(room.get()));
    // The same JSON built twice gives two unequal records, so a rebuilt room cannot be found by
    // comparing it with the old one.
    EXPECT_FALSE(room->isEqual(ZVModel::modelFromDictionary<RefreshLivingItem>(roomJson).get()));
    EXPECT_FALSE(category->isEqual(ZVModel::modelFromDictionary<LivingCategory>(categoryJson).get()));
}
