#include "app/net/IdsFeedItem.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "app/net/ZVModel.h"
#include "app/net/ZVPageViewModel.h"
#include "app/session/UserViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {
// A small record with every kind of field, mapped by the model base under other keys.
class ProbeItem : public ZVModel {
    ZV_RECORD(ProbeItem)
    ZV_FIELD(QString, online, setOnline)
    ZV_FIELD(qint64, status, setStatus)
    ZV_FIELD(double, ratio, setRatio)
    ZV_FIELD(bool, live, setLive)
    ZV_FIELD(QString, name, setName)
    ZV_FIELD(QJsonValue, tags, setTags)
    ZV_FIELD(std::shared_ptr<ProbeItem>, child, setChild)
    ZV_FIELD(QList<std::shared_ptr<ProbeItem>>, items, setItems)
    ZV_FIELD(QString, unmapped, setUnmapped)
public:
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }
};
ZV_RECORD_CLASS(ProbeItem, &ZVModel::staticRecordClass(), zvField(&ProbeItem::m_online, "online").mapped(),
                zvField(&ProbeItem::m_status, "status").mapped(),
                zvField(&ProbeItem::m_ratio, "ratio").mapped(), zvField(&ProbeItem::m_live, "live").mapped(),
                zvField(&ProbeItem::m_name, "name").mapped("title"),
                zvField(&ProbeItem::m_tags, "tags").mapped(), zvField(&ProbeItem::m_child, "child").mapped(),
                zvField(&ProbeItem::m_items, "items").mapped("list"),
                zvField(&ProbeItem::m_unmapped, "unmapped"))

class OtherItem : public ZVModel {
    ZV_RECORD(OtherItem)
    ZV_FIELD(QString, name, setName)
public:
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }
};
ZV_RECORD_CLASS(OtherItem, &ZVModel::staticRecordClass(), zvField(&OtherItem::m_name, "name").mapped("title"))

QJsonObject json(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}
} // namespace

TEST(ModelBase, ConversionTable) {
    // The user's locale never changes how server numbers read.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    auto p = ZVModel::modelFromDictionary<ProbeItem>(json(R"({
        "online": 1234, "status": "2", "ratio": "1.5", "live": "1", "title": "A",
        "tags": {"k": 1}, "child": {"title": "C", "status": 9007199254740993},
        "list": [{"title": "x"}, 5, "y", {"title": "z"}], "unmapped": "never"})"));
    EXPECT_EQ(p->online(), "1234");
    EXPECT_EQ(p->status(), 2);
    EXPECT_DOUBLE_EQ(p->ratio(), 1.5);
    EXPECT_TRUE(p->live());
    EXPECT_EQ(p->name(), "A");
    EXPECT_EQ(p->tags().toObject().value("k").toInteger(), 1);
    ASSERT_TRUE(p->child());
    EXPECT_EQ(p->child()->status(), 9007199254740993LL); // 64-bit, never through double
    ASSERT_EQ(p->items().size(), 2);                     // non-objects are left out
    EXPECT_EQ(p->items().at(1)->name(), "z");
    EXPECT_TRUE(p->unmapped().isNull());
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");

    // Values that fit no conversion leave the field unset; the rest is still built.
    auto q = ZVModel::modelFromDictionary<ProbeItem>(json(R"({
        "online": {"a": 1}, "status": "abc", "ratio": [1], "title": null, "list": [], "child": "no"})"));
    EXPECT_TRUE(q->online().isNull());
    EXPECT_EQ(q->status(), 0);
    EXPECT_TRUE(q->name().isNull());
    EXPECT_TRUE(q->items().isEmpty());
    EXPECT_FALSE(q->child());

    // Absent is not empty.
    auto r = ZVModel::modelFromDictionary<ProbeItem>(json(R"({"online": ""})"));
    EXPECT_FALSE(r->online().isNull());
    EXPECT_TRUE(r->online().isEmpty());
}

TEST(ModelBase, EverySixtyFourBitIntegerRoundTrips) {
    // The smallest one used to be the number reader's "not a number" mark and read as 0.
    class NextLaunch : public UserViewModel {};
    for (const qint64 n : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1,
                           qint64(-1), qint64(0), std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(n);
        const QByteArray text = QByteArray::number(n);
        EXPECT_EQ(ZVConvert::jsonInteger(QJsonValue(n), false), n);
        EXPECT_EQ(ZVConvert::jsonNumberText(QJsonValue(n)), QString::fromLatin1(text));
        auto p = ZVModel::modelFromDictionary<ProbeItem>(json("{\"status\": " + text + "}"));
        EXPECT_EQ(p->status(), n);
        EXPECT_EQ(ZVModel::modelFromDictionary<ProbeItem>(p->dataDictionary())->status(), n);

        // The stored user record reads it back after a restart.
        UserViewModel::sharedInstance().resetForTesting();
        UserViewModel::sharedInstance().setCurUserAll(ZVJSONMapper::modelWithJSON<UserAllItem>(
            json("{\"user\": {\"id\": \"42\", \"coin\": " + text + "}, \"token\": {\"id\": \"T\"}}")));
        NextLaunch launch;
        ASSERT_TRUE(launch.curUserAll() && launch.curUserAll()->user());
        EXPECT_EQ(launch.curUserAll()->user()->coin(), n);
    }
    UserViewModel::sharedInstance().resetForTesting();
}

TEST(ModelBase, WritesUnderMappingKeysAndRoundTrips) {
    auto p = ZVModel::modelFromDictionary<ProbeItem>(
        json(R"({"title": "A", "status": 3, "child": {"title": "C"}, "list": [{"title": "x"}]})"));
    const QJsonObject out = p->dataDictionary();
    EXPECT_EQ(out.value("title").toString(), "A");
    EXPECT_FALSE(out.contains("name"));
    EXPECT_FALSE(out.contains("online")); // unset text left out
    EXPECT_EQ(out.value("status").toInteger(), 3);
    EXPECT_EQ(out.value("list").toArray().at(0).toObject().value("title").toString(), "x");
    auto again = ZVModel::modelFromDictionary<ProbeItem>(out);
    EXPECT_EQ(again->dataDictionary(), out);
    EXPECT_EQ(p->description(), QStringLiteral("<ProbeItem: %1>").arg(p->JSONString()));

    EXPECT_FALSE(ZVModel::modelFromJSONString(ProbeItem::staticRecordClass(), ""));
    EXPECT_FALSE(ZVModel::modelFromJSONString(ProbeItem::staticRecordClass(), "{broken"));
    const auto list =
        ZVModel::modelListFromJSONString(ProbeItem::staticRecordClass(), R"([{"title":"a"},{"title":"b"}])");
    EXPECT_EQ(list.size(), 2);
    const QJsonArray back = QJsonDocument::fromJson(ZVModel::JSONStringFromModelList(list).toUtf8()).array();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(1).toObject().value("title").toString(), "b");
}

TEST(ModelBase, EqualityAndHashByPrimaryKey) {
    auto a = ZVModel::modelFromDictionary<ProbeItem>(json(R"({"title": "k", "status": 1})"));
    auto b = ZVModel::modelFromDictionary<ProbeItem>(json(R"({"title": "k", "status": 2})"));
    auto other = ZVModel::modelFromDictionary<OtherItem>(json(R"({"title": "k"})"));
    auto absent1 = ZVModel::modelFromDictionary<ProbeItem>(json(R"({})"));
    auto absent2 = ZVModel::modelFromDictionary<ProbeItem>(json(R"({})"));
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(other.get()));
    EXPECT_FALSE(absent1->isEqual(absent2.get()));
    EXPECT_TRUE(absent1->isEqual(absent1.get()));
    EXPECT_EQ(absent1->hash(), qHash(QStringLiteral("(null)")));
}

TEST(ModelBase, ResultReadsBuildRecords) {
    const ZVAPIResult fromList(QJsonObject{{"list", QJsonArray{QJsonObject{{"title", "a"}}}},
                                           {"data", QJsonObject{{"x", QJsonObject{{"title", "deep"}}}}}});
    EXPECT_EQ(fromList.arrayOfModel<ProbeItem>().size(), 1);
    EXPECT_EQ(fromList.model<ProbeItem>("data.x")->name(), "deep");
    EXPECT_FALSE(fromList.model<ProbeItem>("data.nowhere.y"));
    EXPECT_TRUE(fromList.arrayOfModel<ProbeItem>("data.x").isEmpty());
    const ZVAPIResult bareList(QJsonArray{QJsonObject{{"title", "a"}}, QJsonObject{{"title", "b"}}});
    EXPECT_EQ(bareList.arrayOfModel<ProbeItem>().size(), 2);
    EXPECT_TRUE(ZVAPIResult(QJsonObject{}).arrayOfModel<ProbeItem>().isEmpty());
    EXPECT_FALSE(ZVAPIResult(QJsonArray{}).model<ProbeItem>());
}

namespace {
class PagedProbe : public ZVPageViewModel {
public:
    QList<qint64> askedOffsets;
    QList<qint64> replies; // next offsets the "server" answers with
    void loadMoreDataWith(Completion completion) override {
        askedOffsets << offset();
        setOffset(replies.isEmpty() ? 0 : replies.takeFirst());
        completion(std::nullopt);
    }
};
} // namespace

TEST(PageViewModel, OffsetDrivesMoreDataAndReload) {
    PagedProbe page;
    EXPECT_FALSE(page.isHaveMoreData());
    page.replies = {20, 40, 60, 0};
    const auto done = [](const std::optional<ZVError> &) {};
    page.loadMoreDataWith(done);
    page.loadMoreDataWith(done);
    page.loadMoreDataWith(done);
    EXPECT_TRUE(page.isHaveMoreData());
    page.reloadDataWith(done);
    EXPECT_EQ(page.askedOffsets, (QList<qint64>{0, 20, 40, 0}));
    EXPECT_FALSE(page.isHaveMoreData()); // the reply said 0: the list has ended
}
