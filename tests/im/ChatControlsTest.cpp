// The stand-in's chat test controls take a chat-room id or the id of the room it belongs to, and
// say which ids they take when given neither.
#include "ChatFixture.h"

#include "app/im/RCRichMessage.h"

using namespace chattest;

namespace {

// The texts of the lines a member got, in order.
QStringList texts(const Recorder &rec) {
    QStringList out;
    for (const auto &line : rec.lines())
        if (const auto rich = std::dynamic_pointer_cast<RCRichMessage>(line.message.content))
            out << rich->content();
    return out;
}

} // namespace

TEST(ChatControls, TakeTheRoomIdOrTheChatRoomIdAndNameTheIdsTheyWant) {
    ChatService service;
    const QString base = service.server.baseUrl();
    Recorder rec;
    auto client = service.makeClient();
    client->registerMessageType(RCRichMessage::getObjectName(),
                                [] { return std::make_shared<RCRichMessage>(); });
    client->setReceiveMessageDelegate(&rec, nullptr);
    ASSERT_TRUE(service.connect(*client, "1001", rec));
    ASSERT_TRUE(service.join(*client, "chat10001", rec));
    ASSERT_TRUE(rec.waitForLines(1)); // the relay's join notice

    struct Case {
        const char *path;
        QJsonObject params;
        QString line; // the line the member gets
    };
    const Case cases[] = {
        {"/sandbox/chat/flood", {{"room_id", "10001"}, {"count", 1}}, "第1条弹幕"},
        {"/sandbox/chat/flood", {{"room_id", "chat10001"}, {"count", 1}}, "第1条弹幕"},
        {"/sandbox/chat/system",
         {{"room_id", "10001"}, {"body", QJsonObject{{"content", "公告"}, {"item_id", "2"}}}},
         "公告"},
        {"/sandbox/chat/silence", {{"room_id", "10001"}, {"user_id", "1001"}, {"time", 300}}, "%s被禁言了"},
    };
    int lines = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + QJsonDocument(c.params).toJson(QJsonDocument::Compact).toStdString());
        const QJsonObject answer = postJson(base + c.path, c.params);
        EXPECT_EQ(answer.value("error").toInt(-1), 0);
        ASSERT_TRUE(rec.waitForLines(++lines));
        EXPECT_EQ(texts(rec).last(), c.line);
    }
    EXPECT_TRUE(service.relay->isSilenced("chat10001", "1001"));
    EXPECT_EQ(postJson(base + "/sandbox/chat/flood", {{"room_id", "10001"}, {"count", 1}})
                  .value("data")
                  .toObject()
                  .value("chatroom_id"),
              "chat10001");
    ASSERT_TRUE(rec.waitForLines(++lines));

    // Neither a chat room nor a room: an error naming both kinds of id, and nothing sent.
    for (const char *path : {"/sandbox/chat/flood", "/sandbox/chat/system", "/sandbox/chat/blacklist"}) {
        const QJsonObject answer =
            postJson(base + path, {{"room_id", "99999"}, {"user_id", "1001"}, {"count", 1}});
        EXPECT_EQ(answer.value("error").toInt(), 100001) << path;
        const QString message = answer.value("msg").toString();
        EXPECT_TRUE(message.contains("chat10001") && message.contains("10001")) << message.toStdString();
    }
    // The relay keeps the order of the controls: a line sent by mistake would come before this one.
    postJson(base + "/sandbox/chat/flood", {{"room_id", "chat10001"}, {"count", 1}});
    ASSERT_TRUE(rec.waitForLines(++lines));
    EXPECT_EQ(rec.lineCount(), lines);
    client->setReceiveMessageDelegate(nullptr, nullptr);
}
