/*
 * Checks how JSON becomes records and goes back, how archived records are read, and how paging
 * follows the offset. Small record classes declared here go through the same mapping as the app's
 * own, so conversions, keys and equality can be tested on known fields. Archive reading is tested
 * by comparison: the direct reader and a reference built on Qt's parser get the same bytes, intact
 * or damaged, and must give the same record or both give none. Some tests change the process
 * locale or the stored user and put them back at the end.
 */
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
#include <random>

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
    // This is the name of the field, not its JSON key, which is "title".
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }
};
// Plain mapped() uses the field's own name as the JSON key, while mapped("title") uses another
// one. A field without mapped() is not filled from a dictionary, even if the dictionary has a key
// of that name.
ZV_RECORD_CLASS(ProbeItem, &ZVModel::staticRecordClass(), zvField(&ProbeItem::m_online, "online").mapped(),
                zvField(&ProbeItem::m_status, "status").mapped(),
                zvField(&ProbeItem::m_ratio, "ratio").mapped(), zvField(&ProbeItem::m_live, "live").mapped(),
                zvField(&ProbeItem::m_name, "name").mapped("title"),
                zvField(&ProbeItem::m_tags, "tags").mapped(), zvField(&ProbeItem::m_child, "child").mapped(),
                zvField(&ProbeItem::m_items, "items").mapped("list"),
                zvField(&ProbeItem::m_unmapped, "unmapped"))

class OtherItem : public ZVModel {
    // Has the same primary key and mapping as ProbeItem, so that only the class can tell two
    // records with equal keys apart.
    ZV_RECORD(OtherItem)
    ZV_FIELD(QString, name, setName)
public:
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }
};
ZV_RECORD_CLASS(OtherItem, &ZVModel::staticRecordClass(), zvField(&OtherItem::m_name, "name").mapped("title"))

QJsonObject json(const QByteArray &text) {
    // Broken text, or text that is not an object, gives an empty object, so a slip in a test's
    // literal shows up as unset fields and not as a parse error.
    return QJsonDocument::fromJson(text).object();
}

// What an archive reads as through Qt's parser and the general builder, the way every archive
// was read before its own text was read directly.
ZVRecordPtr parsedArchive(const ZVRecordClass &cls, const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
    // A missing "v" reads as 0 and a missing "class" as an empty text, so an incomplete envelope
    // is refused just like one with another version or class.
    if (error.error != QJsonParseError::NoError || root.value("class").toString() != cls.name() ||
        root.value("v").toInteger() != 1 || !root.value("fields").isObject())
        return nullptr;
    return ZVRecordIO::build(cls, root.value("fields").toObject(), ZVRecordIO::archiveRules());
}

// Every field of the record (absent texts left out, empty ones kept), or "none".
QByteArray everyField(const ZVRecordPtr &record) {
    // The JSON of a record starts with a brace, so "none" can never be mistaken for one.
    return record ? QJsonDocument(ZVJSONMapper::toJSONObject(*record)).toJson(QJsonDocument::Compact)
                  : QByteArray("none");
}

void expectReadAsParsed(const ZVRecordClass &cls, const QByteArray &bytes) {
    SCOPED_TRACE(bytes.toStdString());
    // Comparing the full text covers all the fields written, which isEqual() would not, as it goes
    // by the primary key. Two refusals also count as agreement.
    EXPECT_EQ(everyField(ZVJSONMapper::unarchive(cls, bytes)), everyField(parsedArchive(cls, bytes)));
}
} // namespace

TEST(ModelBase, ConversionTable) {
    // The user's locale never changes how server numbers read.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // German writes the decimal point as a comma and groups digits with a dot, so a reader that
    // followed the locale would get "1.5" wrong and might write 1234 as "1.234".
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
    // This is 2^53 + 1, the first whole number a double cannot hold; read through one it would end
    // in 992.
    EXPECT_EQ(p->child()->status(), 9007199254740993LL); // 64-bit, never through double
    ASSERT_EQ(p->items().size(), 2);                     // non-objects are left out
    EXPECT_EQ(p->items().at(1)->name(), "z");
    EXPECT_TRUE(p->unmapped().isNull());
    // Both locales belong to the whole process, so they are put back before other tests run.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");

    // Values that fit no conversion leave the field unset; the rest is still built.
    auto q = ZVModel::modelFromDictionary<ProbeItem>(json(R"({
        "online": {"a": 1}, "status": "abc", "ratio": [1], "title": null, "list": [], "child": "no"})"));
    // Unset looks different by type: a text stays null, a number 0, a list empty and a child
    // pointer null. A JSON null for "title" counts as no value.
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
        // Here the number is parsed from text, while the checks above start from a QJsonValue made
        // in memory; neither way may lose a bit.
        auto p = ZVModel::modelFromDictionary<ProbeItem>(json("{\"status\": " + text + "}"));
        EXPECT_EQ(p->status(), n);
        EXPECT_EQ(ZVModel::modelFromDictionary<ProbeItem>(p->dataDictionary())->status(), n);

        // The stored user record reads it back after a restart.
        UserViewModel::sharedInstance().resetForTesting();
        UserViewModel::sharedInstance().setCurUserAll(ZVJSONMapper::modelWithJSON<UserAllItem>(
            json("{\"user\": {\"id\": \"42\", \"coin\": " + text + "}, \"token\": {\"id\": \"T\"}}")));
        // A new object stands for the app starting again: the value was set on the shared
        // instance, so this one can only have it from the stored record. The reset at the top of
        // each round keeps the previous number from being read instead.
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
    // The dictionaries are compared because isEqual() would be satisfied by a matching "title"
    // alone.
    EXPECT_EQ(again->dataDictionary(), out);
    EXPECT_EQ(p->description(), QStringLiteral("<ProbeItem: %1>").arg(p->JSONString()));

    // Empty and broken text both give no record at all, unlike an empty object, which gives a
    // record with its fields unset.
    EXPECT_FALSE(ZVModel::modelFromJSONString(ProbeItem::staticRecordClass(), ""));
    EXPECT_FALSE(ZVModel::modelFromJSONString(ProbeItem::staticRecordClass(), "{broken"));
    const auto list =
        ZVModel::modelListFromJSONString(ProbeItem::staticRecordClass(), R"([{"title":"a"},{"title":"b"}])");
    EXPECT_EQ(list.size(), 2);
    // The text is parsed again before checking, so spacing and key order do not matter.
    const QJsonArray back = QJsonDocument::fromJson(ZVModel::JSONStringFromModelList(list).toUtf8()).array();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(1).toObject().value("title").toString(), "b");
}

// First checks one archive against known values, then runs a table of archives through both
// readers. The table needs no expected results, since the reference reader supplies them; a new
// entry is just more bytes.
TEST(ModelBase, ArchivesReadAsTheParserReadsThem) {
    // The fields are pasted in as raw text, so an entry can hold JSON that no writer would
    // produce. The envelope is compact, with its keys in alphabetical order.
    const auto feed = [](const QByteArray &fields) {
        return "{\"class\":\"IdsFeedItem\",\"fields\":" + fields + ",\"v\":1}";
    };
    const auto probe = [](const QByteArray &fields) {
        return "{\"class\":\"ProbeItem\",\"fields\":" + fields + ",\"v\":1}";
    };
    auto room =
        ZVJSONMapper::modelWithJSON<IdsFeedItem>(json(R"({"img": "http://h/c.jpg", "title": "星河战队",
        "nick_name": "凌霜", "online": 2210, "jump_id": "10001", "url": "", "tag": "热", "acc_id": "u9"})"));
    room->setLastPlayDate(1700000000.123456);
    const QByteArray archived = ZVJSONMapper::archive(*room);
    auto back = ZVJSONMapper::unarchive<IdsFeedItem>(archived);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "星河战队");
    EXPECT_EQ(back->online(), "2210");
    // The empty "url" must come back empty and not null, as the archive keeps the two apart.
    EXPECT_FALSE(back->url().isNull());
    EXPECT_TRUE(back->acc_id().isNull()); // not archived
    EXPECT_DOUBLE_EQ(back->lastPlayDate(), 1700000000.123456);

    auto nested = ZVModel::modelFromDictionary<ProbeItem>(json(R"({"title": "A", "status": -3, "ratio": 0.5,
        "live": true, "tags": {"k": [1]}, "child": {"title": "C"}, "list": [{"title": "x"}]})"));
    // The number entries sit on the edges of the types: 9223372036854775808 is one above the
    // largest qint64 while its negative just fits, 1e400 is beyond a double, 1e-400 is too small
    // for one, and 4.9e-324 is about the smallest it can hold. 01, 1. and a lone minus are not
    // JSON numbers. Other entries vary escapes, broken UTF-8, value types, key order, repeated
    // keys, spacing and the envelope.
    const std::vector<QByteArray> archives = {
        archived,
        ZVJSONMapper::archive(*nested),
        feed("{}"),
        feed(R"({"img":"","title":"a\"b\\c\n\u00e9\ud83d\ude00","url":"\/"})"),
        feed("{\"title\":\"\xEF\xBB\xBF标题\",\"url\":\"a\xEF\xBB\xBF\"}"), // byte-order marks
        feed("{\"title\":\"a\x01z\x7F\"}"),
        feed("{\"title\":\"\xED\xA0\x80\"}"), // an encoded surrogate is no UTF-8
        feed("{\"title\":\"\xE6\x98\"}"),
        feed("{\"title\":\"\xEF\xBF\xBE\"}"),
        feed(R"({"lastPlayDate":-0,"online":1.0,"title":1e2,"url":1E+2})"),
        feed(R"({"lastPlayDate":9223372036854775808,"online":-9223372036854775808,"title":0.1})"),
        feed(R"({"lastPlayDate":1e400})"),
        feed(R"({"lastPlayDate":1e-400})"),
        feed(R"({"lastPlayDate":4.9e-324})"),
        feed(R"({"lastPlayDate":01})"),
        feed(R"({"lastPlayDate":1.})"),
        feed(R"({"lastPlayDate":-})"),
        feed(R"({"lastPlayDate":"12.5abc","online":true,"title":false,"url":null})"),
        feed(R"({"acc_id":"u","game_id":{"a":1},"lastPlayDate":2,"zz":[1,{"b":null}],"zzz":null})"),
        feed(R"({"title":{"a":1},"url":[]})"),
        feed(R"({"title":"b","img":"a"})"),    // keys out of order
        feed(R"({"title":"a","title":null})"), // the last of a repeated key counts
        feed(R"({"title":"a","title":"b"})"),
        feed(R"({ "title" : "a" })"),
        feed(R"({"title":"a",})"),
        feed(R"({"title":"a"})") + " ",
        feed(R"({"title":"a"}x)"),
        feed(R"({"title":"a")"),
        "{\"class\":\"IdsFeedItem\",\"fields\":{\"title\":\"a\"},\"v\":2}",
        "{\"class\":\"ProbeItem\",\"fields\":{\"title\":\"a\"},\"v\":1}",
        "{\"class\":\"IdsFeedItem\",\"v\":1,\"fields\":{\"title\":\"a\"}}",
        "{\"class\":\"IdsFeedItem\",\"fields\":{\"title\":\"a\"}}",
        probe(R"({"child":1,"items":"x","live":"yes","name":5,"ratio":"2.5","status":1.5,"tags":7})"),
        probe(R"({"live":0,"status":"12x","tags":"t","unmapped":false})"),
        probe(R"({"child":null,"items":[],"live":1e2,"status":-1e2})"),
    };
    // The class is chosen by searching the raw bytes, so an entry that mentions ProbeItem anywhere
    // is read as one.
    for (const QByteArray &bytes : archives)
        expectReadAsParsed(bytes.contains("ProbeItem") ? ProbeItem::staticRecordClass()
                                                       : IdsFeedItem::staticRecordClass(),
                           bytes);
}

// Makes 4000 damaged archives from two good ones and expects both readers to agree on each,
// whether the damage leaves a readable archive or not.
TEST(ModelBase, DamagedArchivesReadAsTheParserReadsThem) {
    auto room = ZVJSONMapper::modelWithJSON<IdsFeedItem>(json(R"({"img": "http://h/c.jpg", "title": "星河",
        "online": "12", "jump_id": "7", "url": "", "tag": "热"})"));
    room->setLastPlayDate(1700000000.5);
    auto probe = ZVModel::modelFromDictionary<ProbeItem>(
        json(R"({"title": "A", "status": -3, "ratio": 0.25, "live": true, "online": "9"})"));
    const std::vector<std::pair<const ZVRecordClass *, QByteArray>> originals = {
        {&IdsFeedItem::staticRecordClass(), ZVJSONMapper::archive(*room)},
        {&ProbeItem::staticRecordClass(), ZVJSONMapper::archive(*probe)},
    };
    // Mostly characters that mean something in JSON, plus raw bytes that can break UTF-8. The
    // escapes come last because a hex digit right after one would be taken as part of it.
    const QByteArray alphabet("\"\\{}[],: 019.eE-+ntfu\x01\x7F\x80\xBF\xEF\xBB\xED\xA0\xE6\xFF");
    // With a fixed seed the generator gives the same sequence on each run, so a failing round can
    // be repeated.
    std::mt19937 random(20240611);
    for (int i = 0; i < 4000; ++i) {
        // Even rounds take the feed item and odd ones the probe, 2000 each.
        const auto &[cls, original] = originals[size_t(i) % originals.size()];
        QByteArray bytes = original;
        // The remainder is 0 to 2, which gives one to three edits. Later edits work on the result
        // of earlier ones, so the position is drawn from the current size; that size cannot reach
        // zero, as an archive is far longer than three bytes.
        for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
            const auto at = qsizetype(random() % quint32(bytes.size()));
            const char c = alphabet.at(qsizetype(random() % quint32(alphabet.size())));
            switch (random() % 3) {
            case 0:
                // The new byte may equal the old one, which leaves the archive intact; that is
                // fine, since intact archives must agree too.
                bytes[at] = c;
                break;
            case 1:
                bytes.insert(at, c);
                break;
            default:
                bytes.remove(at, 1);
            }
        }
        expectReadAsParsed(*cls, bytes);
    }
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
    // Records without a primary key equal only themselves, although they share the hash of
    // "(null)". Equal hashes for unequal records are allowed; the reverse would break hashed
    // containers.
    EXPECT_FALSE(absent1->isEqual(absent2.get()));
    EXPECT_TRUE(absent1->isEqual(absent1.get()));
    EXPECT_EQ(absent1->hash(), qHash(QStringLiteral("(null)")));
}

TEST(ModelBase, ResultReadsBuildRecords) {
    // Without a path, arrayOfModel() finds the array under "list" or takes a bare array, as the
    // later case shows. A dotted path such as "data.x" steps through nested objects, and a missing
    // step gives no record.
    const ZVAPIResult fromList(QJsonObject{{"list", QJsonArray{QJsonObject{{"title", "a"}}}},
                                           {"data", QJsonObject{{"x", QJsonObject{{"title", "deep"}}}}}});
    EXPECT_EQ(fromList.arrayOfModel<ProbeItem>().size(), 1);
    EXPECT_EQ(fromList.model<ProbeItem>("data.x")->name(), "deep");
    EXPECT_FALSE(fromList.model<ProbeItem>("data.nowhere.y"));
    // The path leads to an object that holds no list, so the result is empty and the object is not
    // wrapped as a single item.
    EXPECT_TRUE(fromList.arrayOfModel<ProbeItem>("data.x").isEmpty());
    const ZVAPIResult bareList(QJsonArray{QJsonObject{{"title", "a"}}, QJsonObject{{"title", "b"}}});
    EXPECT_EQ(bareList.arrayOfModel<ProbeItem>().size(), 2);
    EXPECT_TRUE(ZVAPIResult(QJsonObject{}).arrayOfModel<ProbeItem>().isEmpty());
    EXPECT_FALSE(ZVAPIResult(QJsonArray{}).model<ProbeItem>());
}

namespace {
// Plays the server's part in memory: each load notes the offset it was asked for and then moves to
// the next scripted one.
class PagedProbe : public ZVPageViewModel {
public:
    QList<qint64> askedOffsets;
    QList<qint64> replies; // next offsets the "server" answers with
    void loadMoreDataWith(Completion completion) override {
        askedOffsets << offset();
        // The offset is noted before this line changes it. Once the script has run out the answer
        // is 0, which also avoids taking from an empty list.
        setOffset(replies.isEmpty() ? 0 : replies.takeFirst());
        // Completion runs before the load returns, so the test can call loads one after another
        // without an event loop.
        completion(std::nullopt);
    }
};
} // namespace

TEST(PageViewModel, OffsetDrivesMoreDataAndReload) {
    PagedProbe page;
    // A new page has offset 0, which reads as no more data even though nothing has been loaded
    // yet.
    EXPECT_FALSE(page.isHaveMoreData());
    page.replies = {20, 40, 60, 0};
    const auto done = [](const std::optional<ZVError> &) {};
    page.loadMoreDataWith(done);
    page.loadMoreDataWith(done);
    page.loadMoreDataWith(done);
    EXPECT_TRUE(page.isHaveMoreData());
    page.reloadDataWith(done);
    // The three loads ask at 0, 20 and 40 and leave the offset at 60. The reload goes back to 0
    // before asking, so 60 is never requested, and it uses up the last scripted reply.
    EXPECT_EQ(page.askedOffsets, (QList<qint64>{0, 20, 40, 0}));
    EXPECT_FALSE(page.isHaveMoreData()); // the reply said 0: the list has ended
}
