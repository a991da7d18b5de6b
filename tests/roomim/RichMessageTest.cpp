/*
 * Checks how chat-room messages travel as JSON bytes and what is read back out of them. A rich
 * message is built or decoded first, which keeps its extra as text; a later modelExtraData call,
 * given the current user's id, parses that text into a RichMessageExtra whose action depends on
 * the item id, and may rewrite the content or ask for images to be prefetched. The tests drive
 * that sequence with JSON made in memory and compare the results through the getters. Others cover
 * the colour styles, the gift records filled by the JSON mapper, and the plain text message.
 */
#include "app/im/RCRichMessage.h"
#include "app/im/ZVCustomMessageModel.h"
#include "app/net/GiftModel.h"
#include "app/net/GiftSenderModel.h"
#include "app/net/ZVJSONMapper.h"
#include "platform/im/RCTextMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Parses the encoded bytes so that bodies compare as objects, whatever the key order. Bytes that
// hold no JSON object also give an empty object here, so an empty result alone does not prove that
// valid JSON was written.
QJsonObject bodyObject(const RCMessageContent &m) {
    return QJsonDocument::fromJson(m.encode()).object();
}

std::shared_ptr<RCRichMessage> decoded(const QByteArray &body) {
    auto m = std::make_shared<RCRichMessage>();
    m->decodeWithData(body);
    return m;
}

QByteArray json(const QJsonObject &o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
QString jsonText(const QJsonObject &o) {
    return QString::fromUtf8(json(o));
}

// Prefetch requests seen by the hook during one test.
struct PrefetchLog {
    // The hook is static and holds this log's address, so the log must stay in scope while
    // messages are parsed. Each call becomes one entry, its addresses joined by a bar.
    PrefetchLog() {
        ZVRichMessageGiftAction::setPrefetcher(
            [this](const QStringList &a) { requests << a.join(QLatin1Char('|')); });
    }
    // Puts an empty hook back; the installed one would otherwise point at a destroyed log when a
    // later test parses a gift.
    ~PrefetchLog() { ZVRichMessageGiftAction::setPrefetcher({}); }
    QStringList requests;
};

} // namespace

TEST(RCRichMessage, EncodesOnlyThePresentKeysAndTheExtraAsAString) {
    EXPECT_EQ(RCRichMessage::getObjectName(), "RC:RichMsg");
    EXPECT_EQ(RCRichMessage().persistentFlag(), 3);

    // A local line without sender or extra: no "user", no "extra".
    auto local = RCRichMessage::messageWithContent(QStringLiteral("弹幕连接中..."));
    local->setItemID(QStringLiteral("-1"));
    EXPECT_EQ(bodyObject(*local), QJsonObject({{"content", "弹幕连接中..."}, {"item_id", "-1"}}));
    // Unset fields are left out, so a blank message encodes to {} and not to keys with null or
    // empty values.
    EXPECT_EQ(bodyObject(RCRichMessage()), QJsonObject());

    // What the room sends: the extra travels as a string value, so its quotes are escaped.
    auto sent = RCRichMessage::messageWithContent(QStringLiteral("主播好 \"%s\" <b>"));
    sent->setItemID(QStringLiteral("101"));
    // The object is turned into text first: setExtra takes a string, and the encoder later escapes
    // it as one JSON string value.
    sent->setExtra(jsonText({{"textColor", "ff0000"}, {"atAnchor", true}}));
    sent->setSenderUserInfo(
        std::make_shared<RCUserInfo>(RCUserInfo{"1001", QStringLiteral("小明"), QString()}));
    const QByteArray bytes = sent->encode();
    // Matches only when the value opens a string and its first inner quote is escaped. A nested
    // object would have the brace straight after the colon.
    EXPECT_TRUE(bytes.contains(R"("extra":"{\")")) << bytes.constData();
    EXPECT_EQ(bodyObject(*sent).value("user").toObject(), QJsonObject({{"id", "1001"}, {"name", "小明"}}));

    auto back = decoded(bytes);
    EXPECT_EQ(back->content(), sent->content());
    EXPECT_EQ(back->itemID(), "101");
    // Equal text shows that the escaping was undone exactly: the receiver holds the same compact
    // JSON that setExtra was given.
    EXPECT_EQ(back->extra(), sent->extra());
    ASSERT_TRUE(back->senderUserInfo());
    EXPECT_EQ(back->senderUserInfo()->userId, "1001");
    EXPECT_EQ(back->senderUserInfo()->name, QStringLiteral("小明"));
    EXPECT_TRUE(back->senderUserInfo()->portraitUri.isNull()); // "icon" is not taken from peers

    auto archived = RCRichMessage::messageWithArchive(sent->archiveObject());
    // Unlike encode, the archive form leaves the user out, so the message rebuilt from it has no
    // sender.
    EXPECT_EQ(sent->archiveObject(),
              QJsonObject({{"content", sent->content()}, {"extra", sent->extra()}, {"item_id", "101"}}));
    EXPECT_EQ(archived->content(), sent->content());
    EXPECT_FALSE(archived->senderUserInfo());
}

TEST(RCRichMessage, MalformedBodiesDecodeToLinesTheRoomCanDrop) {
    struct Case {
        const char *name;
        QByteArray body;
        QString content, itemID, extra;
        bool hasSender;
    };
    // A null QString equals an empty one under ==, which is why the loop also compares isNull for
    // the content and the extra.
    const QString n; // absent
    // In these bodies a value of the wrong type counts as absent, except that a numeric item_id is
    // turned into text, so 1001 gives "1001". An object under "user" makes a sender even when its
    // fields are missing or mistyped, while the string "1001" makes none.
    const std::vector<Case> cases = {
        {"only content", R"({"content":"hi"})", "hi", n, n, false},
        {"not json", "{\"content\":", n, n, n, false},
        {"a json array", R"(["content","x"])", n, n, n, false},
        {"a bare text", R"("hello")", n, n, n, false},
        {"wrong types", R"({"content":5,"extra":{"textColor":"ff0000"},"item_id":true,"user":"1001"})", n, n,
         n, false},
        {"item id as number", R"({"item_id":1001})", n, "1001", n, false},
        {"huge item id number", R"({"item_id":1e300})", n, "1e+300", n, false},
        {"user without fields", R"({"user":{}})", n, n, n, true},
        {"user with wrong types", R"({"user":{"id":7,"name":null}})", n, n, n, true},
        {"invalid utf-8", "{\"content\":\"\xff\xfe\"}", n, n, n, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = decoded(c.body);
        EXPECT_EQ(m->content(), c.content);
        EXPECT_EQ(m->content().isNull(), c.content.isNull());
        EXPECT_EQ(m->itemID(), c.itemID);
        EXPECT_EQ(m->extra().isNull(), c.extra.isNull());
        EXPECT_EQ(bool(m->senderUserInfo()), c.hasSender);
        // No case leaves a usable extra, so parsing must leave messageExtra null rather than
        // create an empty one.
        m->modelExtraData(QStringLiteral("1001"));
        EXPECT_FALSE(m->messageExtra());
    }
    // The number 7 is not converted for a sender's id, unlike a numeric item_id, so both fields
    // stay null.
    auto sender = decoded(R"({"user":{"id":7,"name":null}})")->senderUserInfo();
    EXPECT_TRUE(sender->userId.isNull());
    EXPECT_TRUE(sender->name.isNull());

    // No bytes change nothing; a sender already set is kept (the client set the stamped one).
    auto kept = RCRichMessage::messageWithContent("x");
    kept->setSenderUserInfo(std::make_shared<RCUserInfo>(RCUserInfo{"42", "real", {}}));
    kept->decodeWithData({});
    EXPECT_EQ(kept->content(), "x");
    // Keeping the sender does not stop the rest of the body from being read: the content still
    // changes from x to y.
    kept->decodeWithData(R"({"content":"y","user":{"id":"666","name":"fake"}})");
    EXPECT_EQ(kept->senderUserInfo()->userId, "42");
    EXPECT_EQ(kept->content(), "y");

    // Item id values as the phone reads them.
    for (const auto &[text, value] : std::vector<std::pair<QString, qint64>>{
             {"199", 199},
             {"-1", -1},
             {" 201", 201},
             {"12abc", 12},
             {"abc", 0},
             {QString(), 0},
             {"99999999999999999999999", std::numeric_limits<qint64>::max()}}) {
        // The reading skips a leading space, takes the digits up to the first other character and
        // gives 0 when there are none: "12abc" is 12, "abc" is 0. The 23-digit text is beyond
        // 9223372036854775807 and stops at that maximum instead of wrapping.
        RCRichMessage m;
        m.setItemID(text);
        EXPECT_EQ(m.itemIdValue(), value) << text.toStdString();
    }
}

// The item id decides how the action object is read: 1001 takes it as a gift and 201 as a silence
// notice, while 199 and 200 leave both actions null although the extra itself is parsed.
TEST(RCRichMessage, ExtraParsingGivesTheActionThatTheItemIdNames) {
    PrefetchLog prefetch;
    // The gift's id and price are text while the sender's id and follow_number are numbers, so the
    // checks further down cover conversion both ways: "12" becomes 12, and 12 becomes "12".
    const QJsonObject gift{{"id", "12"},
                           {"name", "火箭"},
                           {"pic", "http://127.0.0.1/gift.png"},
                           {"price", "100"},
                           {"price_type", "cash"}};
    const QJsonObject fromUser{
        {"id", 1002}, {"nick_name", "土豪"}, {"avatar", "http://127.0.0.1/a.png"}, {"follow_number", 12}};
    const QJsonObject giftAction{
        {"animate", 1}, {"gift", gift}, {"from_user", fromUser}, {"animate_time_min", "1500"}};
    const QJsonObject silence{
        {"active", true}, {"name", "<b>小红</b>"}, {"user_id", "1001"}, {"is_permanent", 1}};

    struct Case {
        const char *name;
        QString itemID;
        QString content;
        QString extra;
        bool hasExtra, hasGift, hasSilence;
        QString contentAfter;
    };
    // Equals the user_id in the silence action, so the 201 notice is about the reader: both %s
    // become 你 and the marked-up name is not inserted.
    const QString me = QStringLiteral("1001");
    const std::vector<Case> cases = {
        {"gift line", "1001", "送出火箭", jsonText({{"action", giftAction}}), true, true, false, "送出火箭"},
        {"gift line without action", "1001", "x", jsonText({{"textColor", "f69200"}}), true, false, false,
         "x"},
        {"gift action with bad type", "1001", "x", jsonText({{"action", 5}}), true, false, false, "x"},
        {"silence about me", "201", "%s被禁言了%s", jsonText({{"action", silence}}), true, false, true,
         "你被禁言了你"},
        {"silence without %s", "201", "禁言通知", jsonText({{"action", silence}}), true, false, true,
         "禁言通知"},
        {"silence action on a join", "200", "%s", jsonText({{"action", silence}, {"userID", me}}), true,
         false, false, "%s"},
        {"gift action on a chat line", "199", "x", jsonText({{"action", giftAction}}), true, false, false,
         "x"},
        {"extra not json", "199", "x", "{textColor:", false, false, false, "x"},
        {"extra a json array", "199", "x", "[1,2]", false, false, false, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RCRichMessage m;
        m.setItemID(c.itemID);
        m.setContent(c.content);
        m.setExtra(c.extra);
        m.modelExtraData(me);
        // Ends the test on a mismatch, because the checks below follow the messageExtra pointer.
        ASSERT_EQ(bool(m.messageExtra()), c.hasExtra);
        EXPECT_EQ(m.content(), c.contentAfter);
        if (!c.hasExtra)
            continue;
        EXPECT_EQ(bool(m.messageExtra()->giftAction()), c.hasGift);
        EXPECT_EQ(bool(m.messageExtra()->silenceAction()), c.hasSilence);
    }

    // The gift action's records, through the mapper's lenient readings.
    RCRichMessage line;
    line.setItemID("1001");
    line.setExtra(jsonText({{"action", giftAction}, {"superId", "3"}, {"nickColor", "00ff00"}}));
    line.modelExtraData(me);
    const auto &action = line.messageExtra()->giftAction();
    EXPECT_EQ(action->animate(), 1);
    EXPECT_EQ(action->animate_time_min(), 1500);
    EXPECT_EQ(action->gift()->giftID(), 12);
    EXPECT_EQ(action->gift()->price(), 100);
    EXPECT_EQ(action->gift()->price_type(), "cash");
    EXPECT_EQ(action->from_user()->userID(), 1002);
    EXPECT_EQ(action->from_user()->nick_name(), QStringLiteral("土豪"));
    EXPECT_EQ(action->from_user()->follow_number(), "12");
    EXPECT_EQ(line.messageExtra()->superId(), 3);
    EXPECT_EQ(line.messageExtra()->nickColor(), "00ff00");
    // Two entries: one from the table's first row and one from the message above. The 1001 rows
    // with a missing or mistyped action ask for nothing, and neither does the 199 row, although it
    // carries the same images.
    EXPECT_EQ(prefetch.requests, QStringList(2, "http://127.0.0.1/gift.png|http://127.0.0.1/a.png"));
}

TEST(RCRichMessage, SilenceNoticeReadsYouOnlyOnTheSilencedUsersDevice) {
    struct Case {
        QString currentUserId;
        QJsonObject action;
        QString expected;
    };
    // The id is a number here while the current user's id is text, so "1001" has to match 1001 by
    // value.
    const QJsonObject about1001{{"name", "小红%s"}, {"user_id", 1001}};
    const std::vector<Case> cases = {
        {"1001", about1001, "你 已被禁言"},
        {"1002", about1001, "小红%s 已被禁言"}, // the name is put in literally, never expanded again
        {QString(), about1001, "小红%s 已被禁言"},
        {QString(), QJsonObject{{"name", "x"}}, "x 已被禁言"}, // no user id: nobody, not "user 0"
        {"1002", QJsonObject{{"user_id", 1001}}, " 已被禁言"}, // no name: the empty text
    };
    for (const Case &c : cases) {
        RCRichMessage m;
        m.setItemID("201");
        m.setContent("%s 已被禁言");
        m.setExtra(jsonText({{"action", c.action}}));
        m.modelExtraData(c.currentUserId);
        EXPECT_EQ(m.content(), c.expected) << c.currentUserId.toStdString();
    }

    // An absent extra keeps whatever parsed extra the line already had (status lines).
    RCRichMessage status;
    auto extra = std::make_shared<RichMessageExtra>();
    extra->setTextColor("0xf69200");
    status.setMessageExtra(extra);
    status.modelExtraData("1001");
    // Compares the pointers, so the very same object must remain, not an equal copy.
    EXPECT_EQ(status.messageExtra(), extra);
}

TEST(ZVCustomMessageModel, ColourStylesGiveTheirColourAndText) {
    // The text is the colour's three channels as six lowercase hex digits without a prefix: style
    // 5 has 139, 24 and 230, which are 8b, 18 and e6.
    const std::vector<std::tuple<int, QColor, QString>> styles = {
        {1, QColor(255, 0, 0), "ff0000"},    {2, QColor(0, 0, 255), "0000ff"},
        {3, QColor(0, 129, 0), "008100"},    {4, QColor(255, 127, 0), "ff7f00"},
        {5, QColor(139, 24, 230), "8b18e6"},
    };
    for (const auto &[style, colour, text] : styles) {
        ZVCustomMessageModel m;
        m.mapColorWithStyle(style);
        EXPECT_EQ(m.messageColor(), colour) << style;
        EXPECT_EQ(m.messageColorStr(), text) << style;
    }
    // Numbers just outside the table, and a negative one, leave a new model unset: the colour is
    // invalid and its text null.
    for (int style : {0, 6, -1}) {
        ZVCustomMessageModel m;
        m.mapColorWithStyle(style);
        EXPECT_FALSE(m.messageColor().isValid()) << style;
        EXPECT_TRUE(m.messageColorStr().isNull()) << style;
    }
    // An unknown style keeps the earlier result instead of clearing it, so 9 after 2 still reads
    // 0000ff.
    ZVCustomMessageModel kept;
    kept.mapColorWithStyle(2);
    kept.mapColorWithStyle(9);
    EXPECT_EQ(kept.messageColorStr(), "0000ff");
}

TEST(GiftRecords, MapperReadsTheRenamedIdsAndKeepsTheSelectionLocal) {
    // didSelected is true in the input but must stay false in the record. The mapper neither reads
    // nor writes it, so data from outside cannot select a gift.
    auto gift = ZVJSONMapper::modelWithJSON<GiftModel>(
        QJsonObject{{"id", 7}, {"name", "鲜花"}, {"price", "100"}, {"didSelected", true}, {"desc", "一朵"}});
    EXPECT_EQ(gift->giftID(), 7);
    EXPECT_EQ(gift->price(), 100);
    EXPECT_FALSE(gift->didSelected());
    EXPECT_TRUE(gift->pic().isNull());
    gift->setDidSelected(true);
    EXPECT_FALSE(ZVJSONMapper::toJSONObject(*gift).contains("didSelected"));
    // Writing uses the same renamed key as reading, so giftID 7 goes back out as "id".
    EXPECT_EQ(ZVJSONMapper::toJSONObject(*gift).value("id").toInteger(), 7);
    // A record without an id reads 0, the same value as an explicit id of 0.
    EXPECT_EQ(ZVJSONMapper::modelWithJSON<GiftModel>(QJsonObject{{"name", "x"}})->giftID(), 0);

    // The same text "1002" becomes a number for userID but stays text for acc_id: the type of the
    // target field decides.
    auto sender = ZVJSONMapper::modelWithJSON<GiftSenderModel>(
        QJsonObject{{"id", "1002"}, {"acc_id", "1002"}, {"is_master", 1}, {"age", "18"}});
    EXPECT_EQ(sender->userID(), 1002);
    EXPECT_EQ(sender->acc_id(), "1002");
    EXPECT_EQ(sender->is_master(), 1);
    EXPECT_EQ(sender->age(), 18);
}

TEST(RCTextMessage, CarriesOneTextAndItsSender) {
    auto text = RCTextMessage::messageWithContent("你好");
    EXPECT_EQ(text->objectName(), "RC:TxtMsg");
    EXPECT_EQ(bodyObject(*text), QJsonObject({{"content", "你好"}}));
    RCTextMessage back;
    back.decodeWithData(R"({"content":"你好","user":{"id":"9","name":"n","icon":"http://x"}})");
    EXPECT_EQ(back.content(), "你好");
    EXPECT_EQ(back.senderUserInfo()->userId, "9");
    // A body that cannot be parsed clears the text of the previous decode, so a reused message
    // does not go on showing it.
    back.decodeWithData("garbage");
    EXPECT_TRUE(back.content().isNull());
}
