// The stand-in's sample users, anchors and rooms tell of the same people wherever they show: a
// room's anchor, that anchor's page and search row, and the sample anchor's own account.
#include "Fetch.h"

#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using sandboxtest::Headers;
using sandboxtest::post;

namespace {

const Headers kDeviceHeaders{{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}};

// The device headers with the session of the user logged in by mobile.
Headers sessionOf(const QString &base, const QString &mobile) {
    const QJsonObject data =
        post(base + "/passport/user/login",
             {{"mobile", mobile}, {"password", SandboxSessions::kSamplePassword}}, kDeviceHeaders)
            .json()
            .value("data")
            .toObject();
    Headers h = kDeviceHeaders;
    h["token"] = h["X-ZORV-TOKEN"] = data["token"].toObject()["id"].toString().toUtf8();
    h["acc_id"] = data["user"].toObject()["id"].toString().toUtf8();
    return h;
}

QJsonObject data(const QString &url, const QJsonObject &body, const Headers &headers = kDeviceHeaders) {
    return post(url, body, headers).json().value("data").toObject();
}

// The anchors search finds for the keywords.
QJsonArray anchorsFound(const QString &base, const QString &keywords,
                        const Headers &headers = kDeviceHeaders) {
    const QString auth = SandboxServer::sampleData("search").toObject().value("auth").toString();
    return data(base + "/search/master", {{"keywords", keywords}, {"offset", 0}, {"_auth", auth}}, headers)
        .value("master_block")
        .toObject()
        .value("list")
        .toArray();
}

} // namespace

TEST(SampleData, EachRoomsAnchorIsTheSamePersonOnTheAnchorPageAndInSearch) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    for (const QJsonValue &value : SandboxServer::sampleData("rooms").toArray()) {
        const QJsonObject room = value.toObject();
        const QString roomId = room.value("jump_id").toString();
        const QString anchorId = room.value("acc_id").toString();
        const QString nick = room.value("nick_name").toString();
        SCOPED_TRACE(roomId.toStdString());
        EXPECT_EQ(room.value("room_master").toString(), nick);
        const QJsonObject anchor = data(base + "/api/master/info", {{"acc_id", anchorId}});
        EXPECT_EQ(anchor.value("nick_name").toString(), nick);
        EXPECT_EQ(anchor.value("room_id").toString(), roomId);
        bool found = false;
        for (const QJsonValue &row : anchorsFound(base, nick)) {
            const QJsonObject master = row.toObject().value("master").toObject();
            if (row.toObject().value("room").toObject().value("master_id").toString() != anchorId)
                continue;
            found = true;
            EXPECT_EQ(row.toObject().value("jump_id").toString(), roomId);
            EXPECT_EQ(master.value("nick_name").toString(), nick);
            EXPECT_EQ(master.value("avatar").toString(), anchor.value("avatar").toString());
            EXPECT_EQ(master.value("follow_number").toVariant().toLongLong(),
                      anchor.value("follow_number").toVariant().toLongLong());
        }
        EXPECT_TRUE(found) << "search finds " << nick.toStdString();
    }
    // The sample user watches and manages rooms; no anchor search leads to her.
    EXPECT_TRUE(anchorsFound(base, QStringLiteral("小柚子")).isEmpty());
}

// The sample anchor logs in with 13900000000: the account is the anchor of room 10005, the page
// of that anchor is the account's own, and a follow moves the count both show.
TEST(SampleData, TheSampleAnchorsAccountIsTheAnchorOfItsRoom) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    const Headers anchorSession = sessionOf(base, SandboxSessions::kSampleAnchorMobile);
    const QString id = QString::fromUtf8(anchorSession.value("acc_id"));
    auto account = [&] {
        return data(base + "/passport/user/getUserInfo", {{"user_id", id}}, anchorSession);
    };
    const QJsonObject me = account();
    const QJsonObject user = me.value("user").toObject();
    EXPECT_TRUE(user.value("is_master").toBool());
    const QString roomId = me.value("room").toObject().value("id").toString();

    const QJsonObject room = data(base + "/api/room", {{"room_id", roomId}}, anchorSession);
    EXPECT_EQ(room.value("acc_id").toString(), id);
    EXPECT_EQ(room.value("nick_name").toString(), user.value("nick_name").toString());
    const QJsonObject entry = data(base + "/live/room/enter", {{"room_id", roomId}}, anchorSession);
    EXPECT_EQ(entry.value("room_permission").toObject().value("role").toString(), "master");

    const QJsonObject page = data(base + "/api/master/info", {{"acc_id", id}}, anchorSession);
    EXPECT_EQ(page.value("acc_id").toString(), id); // the client shows "自己" on it
    EXPECT_EQ(page.value("nick_name").toString(), user.value("nick_name").toString());
    EXPECT_EQ(page.value("avatar").toString(), user.value("avatar").toString());
    EXPECT_EQ(page.value("follow_number").toVariant().toLongLong(), user.value("follow_number").toInteger());
    const QJsonArray found = anchorsFound(base, user.value("nick_name").toString());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toObject().value("jump_id").toString(), roomId);

    // The sample user manages the anchor's room and follows the anchor: one more follower on the
    // page, in the room and on the anchor's own account.
    const Headers viewer = sessionOf(base, SandboxSessions::kSampleMobile);
    EXPECT_EQ(data(base + "/live/room/enter", {{"room_id", roomId}}, viewer)
                  .value("room_permission")
                  .toObject()
                  .value("role")
                  .toString(),
              "manager");
    const qint64 before = user.value("follow_number").toInteger();
    post(base + "/member/friends/follow", {{"follow_id", id}}, viewer);
    EXPECT_EQ(account().value("user").toObject().value("follow_number").toInteger(), before + 1);
    EXPECT_EQ(data(base + "/api/master/info", {{"acc_id", id}}, viewer)
                  .value("follow_number")
                  .toVariant()
                  .toLongLong(),
              before + 1);
    EXPECT_EQ(data(base + "/api/room", {{"room_id", roomId}}, viewer)
                  .value("follow_number")
                  .toVariant()
                  .toLongLong(),
              before + 1);
}

// A state kept when the anchor's account stood apart from the sample anchors (its own id, room
// 10001) comes back as the sample anchor's account.
TEST(SampleData, AnOlderStatesAnchorAccountBecomesTheSampleAnchorsAgain) {
    SandboxSessions before;
    QJsonObject saved = before.toJson();
    QJsonArray users = saved.value("users").toArray();
    for (int i = 0; i < users.size(); ++i) {
        QJsonObject u = users[i].toObject();
        if (u.value("mobile").toString() == SandboxSessions::kSampleAnchorMobile) {
            u["id"] = "30003";
            u["room_id"] = "10001";
            users[i] = u;
        }
    }
    saved["users"] = users;
    SandboxSessions after;
    after.restore(saved);
    const SandboxSessions::User *anchor = after.userByMobile(SandboxSessions::kSampleAnchorMobile);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->id, SandboxSessions::kSampleAnchorId);
    EXPECT_EQ(anchor->roomId, QStringLiteral("10005"));
    EXPECT_EQ(after.userById("30003"), nullptr);
    EXPECT_TRUE(SandboxSessions::passwordMatches(*anchor, SandboxSessions::kSamplePassword));
}
