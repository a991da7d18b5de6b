// The stand-in's sample users, anchors and rooms tell of the same people wherever they show: a
// room's anchor, that anchor's page and search row, and the sample anchor's own account; who is
// live, what they play and how many watch is the same in every list and inside the room.
#include "Fetch.h"

#include "player/heartbeat/ZorvheartPacket.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using sandboxtest::allPages;
using sandboxtest::Headers;
using sandboxtest::post;
using sandboxtest::postData;
using sandboxtest::sessionOf;

namespace {

const Headers kDeviceHeaders = sandboxtest::deviceHeaders();

// The anchors search finds for the keywords.
QJsonArray anchorsFound(const QString &base, const QString &keywords,
                        const Headers &headers = kDeviceHeaders) {
    const QString auth = SandboxServer::sampleData("search").toObject().value("auth").toString();
    return postData(base + "/search/master", {{"keywords", keywords}, {"offset", 0}, {"_auth", auth}},
                    headers)
        .value("master_block")
        .toObject()
        .value("list")
        .toArray();
}

QJsonArray dataOf(const QJsonObject &envelope) {
    return envelope.value("data").toArray();
}

QJsonArray dataOfData(const QJsonObject &envelope) {
    return envelope.value("data").toObject().value("data").toArray();
}

// The rooms every list shows live, with the list's name: the hot list, home, the deck, each game's
// category and detail, each event and search (its rows turned into room records).
QList<std::pair<QString, QJsonObject>> roomsOfEveryList(const QString &base, const Headers &me) {
    QList<std::pair<QString, QJsonObject>> shown;
    auto add = [&](const QString &list, const QJsonArray &rooms) {
        for (const QJsonValue &room : rooms) // rooms, not entries that lead to one (a banner)
            if (room.toObject().value("jump_type").toString() == "20" && room.toObject().contains("acc_id"))
                shown.append({list, room.toObject()});
    };
    add("hot", allPages(base + "/api/hotwar", {{"offset", 0}}, me, dataOfData));
    for (const QJsonValue &section : post(base + "/api/home", {}, me).json().value("data").toArray())
        add("home", section.toObject().value("data").toArray());
    add("fresh", postData(base + "/api/fresh", {{"offset", "0"}}, me).value("data").toArray());
    for (const QJsonValue &game : allPages(base + "/api/game", {{"offset", 0}}, me, dataOf)) {
        const QString id = game.toObject().value("jump_id").toString();
        add("category " + id, allPages(base + "/api/category/" + id, {{"offset", 0}}, me, dataOfData));
        add("game " + id, allPages(base + "/api/game/" + id, {{"offset", 0}}, me, dataOfData));
    }
    for (const QJsonValue &event : allPages(base + "/api/event", {{"offset", 0}}, me, dataOf)) {
        const QString id = event.toObject().value("jump_id").toString();
        add("event " + id, allPages(base + "/api/event/" + id, {{"offset", 0}}, me, dataOf));
    }
    const QString auth = SandboxServer::sampleData("search").toObject().value("auth").toString();
    QJsonArray searchedLive;
    for (const QJsonValue &hit :
         allPages(base + "/search/room", {{"offset", 0}, {"keywords", ""}, {"_auth", auth}}, me,
                  [](const QJsonObject &envelope) {
                      return envelope.value("data")
                          .toObject()
                          .value("room_block")
                          .toObject()
                          .value("list")
                          .toArray();
                  })) {
        const QJsonObject room = hit.toObject().value("room").toObject();
        if (room.value("vdo_status").toInteger() == 1)
            searchedLive.append(QJsonObject{{"jump_type", "20"},
                                            {"jump_id", hit.toObject().value("jump_id")},
                                            {"acc_id", room.value("master_id")},
                                            {"nick_name", hit.toObject()["master"].toObject()["nick_name"]},
                                            {"online", QString::number(room.value("online").toInteger())}});
    }
    add("search", searchedLive);
    return shown;
}

// The audience the heartbeat host reports to a viewer who has just come into each room (counted
// among them), asked for all at once; -1 for a room that did not answer.
QHash<QString, qint64> heartbeatAudiences(quint16 port, const QStringList &roomIds) {
    struct Viewer {
        std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
        zorvheart::ReplyReader reader;
        QByteArray bytes;
        std::optional<qint64> count;
    };
    std::vector<Viewer> viewers(size_t(roomIds.size()));
    for (qsizetype i = 0; i < roomIds.size(); ++i) {
        QTcpSocket &socket = *viewers[size_t(i)].socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write(zorvheart::request(1, zorvheart::identityBody(roomIds[i], QStringLiteral("d1"))));
    }
    const bool answered = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (Viewer &v : viewers) {
                v.bytes += v.socket->readAll();
                qsizetype used = 0;
                while (!v.count && !v.bytes.isEmpty()) {
                    if (v.reader.take(v.bytes, &used) == zorvheart::ReplyReader::Event::Reply)
                        v.count = v.reader.reply().cnt;
                    v.bytes.remove(0, used);
                    if (used == 0)
                        break;
                }
                all = all && v.count.has_value();
            }
            return all;
        },
        10000);
    EXPECT_TRUE(answered);
    QHash<QString, qint64> audiences;
    for (qsizetype i = 0; i < roomIds.size(); ++i)
        audiences.insert(roomIds[i], viewers[size_t(i)].count.value_or(-1));
    return audiences;
}

} // namespace

// Every room a list shows live (hot list, home, fresh deck, category, event, game, search) is its
// anchor's live room on the anchor's page, where the anchor plays the room's game; a followed
// anchor is live in the following list exactly when the hot list has the room.
TEST(SampleData, EveryListTellsTheSameLiveStateAndGames) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    const Headers me = sessionOf(base, SandboxSessions::kSampleMobile);
    QHash<QString, QJsonObject> pages;
    auto page = [&](const QString &anchorId) {
        if (!pages.contains(anchorId))
            pages.insert(anchorId, postData(base + "/api/master/info", {{"acc_id", anchorId}}, me));
        return pages.value(anchorId);
    };

    const QList<std::pair<QString, QJsonObject>> shownLive = roomsOfEveryList(base, me);
    QJsonArray hot;
    for (const auto &[list, room] : shownLive)
        if (list == "hot")
            hot.append(room);
    ASSERT_EQ(hot.size(), 201) << "200 rooms, one of them twice";
    for (const char *list : {"home", "fresh", "category 1", "event 1", "game 1", "search"})
        EXPECT_TRUE(std::any_of(shownLive.cbegin(), shownLive.cend(), [&](const auto &shown) {
            return shown.first == QLatin1String(list);
        })) << list;

    QSet<QString> hotRooms;
    for (const QJsonValue &room : hot)
        hotRooms.insert(room.toObject().value("jump_id").toString());
    for (const auto &[list, room] : shownLive) {
        const QString roomId = room.value("jump_id").toString();
        SCOPED_TRACE((list + " " + roomId).toStdString());
        const QJsonObject anchor = page(room.value("acc_id").toString());
        EXPECT_EQ(anchor.value("vdo_status").toInteger(), 1);
        EXPECT_EQ(anchor.value("room_id").toString(), roomId);
        EXPECT_EQ(anchor.value("nick_name").toString(), room.value("nick_name").toString());
        if (room.contains("game_name")) {
            EXPECT_EQ(anchor.value("game_name").toString(), room.value("game_name").toString());
        }
        EXPECT_TRUE(hotRooms.contains(roomId)) << "every live room is in the hot list";
    }

    const QJsonArray follows = allPages(base + "/api/user/myfollow", {{"offset", 0}}, me, dataOf);
    ASSERT_EQ(follows.size(), 25);
    int liveFollows = 0;
    for (const QJsonValue &value : follows) {
        const QJsonObject followed = value.toObject();
        const QString anchorId = followed.value("acc_id").toString();
        SCOPED_TRACE(followed.value("nick_name").toString().toStdString());
        const bool live = followed.value("vdo_status").toInteger() == 1;
        liveFollows += live;
        EXPECT_EQ(page(anchorId).value("vdo_status").toInteger(), followed.value("vdo_status").toInteger());
        EXPECT_EQ(hotRooms.contains(followed.value("room_id").toString()), live);
    }
    EXPECT_GT(liveFollows, 0);
    EXPECT_LT(liveFollows, follows.size());

    // Everybody with a page plays the games it names: the anchor's own game among them.
    ASSERT_GT(pages.size(), 200);
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString game = it->value("game_name").toString();
        const QJsonArray playlist = it->value("playlist").toArray();
        QStringList played;
        for (const QJsonValue &g : playlist) {
            played << g.toObject().value("game_name").toString();
            EXPECT_FALSE(g.toObject().value("img").toString().isEmpty());
        }
        if (!game.isEmpty()) {
            EXPECT_TRUE(played.contains(game))
                << game.toStdString() << " in " << played.join(',').toStdString();
        }
    }
}

// What a list says of a room, the room says inside: its audience (the heartbeat's count, this
// test's viewer among it) and its game, which its anchor plays. Each game has one name, without a
// number, and its rooms are the ones its category, detail and events list, as many as its live
// count says; a sample room's title is that room's alone.
TEST(SampleData, EveryListAndRoomAgreeOnAudiencesAndGames) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    const Headers me = sessionOf(base, SandboxSessions::kSampleMobile);
    const QList<std::pair<QString, QJsonObject>> shown = roomsOfEveryList(base, me);

    QHash<QString, QString> audience; // room id -> the audience the first list showed
    for (const auto &[list, room] : shown) {
        const QString roomId = room.value("jump_id").toString();
        SCOPED_TRACE((list + " " + roomId).toStdString());
        if (!audience.contains(roomId))
            audience.insert(roomId, room.value("online").toString());
        EXPECT_EQ(room.value("online").toString(), audience.value(roomId));
    }
    ASSERT_EQ(audience.size(), 200) << "every live room";
    const QHash<QString, qint64> heard =
        heartbeatAudiences(server.ports().value("heartbeat"), audience.keys());
    for (auto it = audience.cbegin(); it != audience.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(postData(base + "/api/room", {{"room_id", it.key()}}, me).value("online").toString(), *it);
        EXPECT_EQ(heard.value(it.key()), it->toLongLong() + 1);
    }

    // The games: one name each, the list's and the columns' records telling the same.
    const QJsonArray games = allPages(base + "/api/game", {{"offset", 0}}, me, dataOf);
    QHash<QString, QString> gameNames; // id -> name
    QHash<QString, qint64> liveCounts; // id -> live count, as the columns tell it
    const QRegularExpression digit(QStringLiteral("\\d"));
    for (const QJsonValue &value : games) {
        const QJsonObject game = value.toObject();
        const QString id = game.value("jump_id").toString();
        const QString name = game.value("game_name").toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains(digit));
        EXPECT_EQ(game.value("title").toString(), name);
        if (gameNames.contains(id)) { // the second page repeats an entry of the first
            EXPECT_EQ(gameNames.value(id), name);
        } else {
            EXPECT_FALSE(gameNames.values().contains(name)) << "one game, one name";
        }
        gameNames.insert(id, name);
    }
    ASSERT_EQ(gameNames.size(),
              SandboxServer::sampleData("games").toObject().value("games").toArray().size());
    for (const QJsonValue &section : post(base + "/api/column", {}, me).json().value("data").toArray())
        for (const QJsonValue &value : section.toObject().value("games").toArray()) {
            const QJsonObject game = value.toObject();
            EXPECT_EQ(game.value("game_name").toString(), gameNames.value(game.value("jump_id").toString()));
            liveCounts.insert(game.value("jump_id").toString(), game.value("live_count").toInteger());
        }
    for (const QJsonValue &section : post(base + "/api/home", {}, me).json().value("data").toArray()) {
        if (section.toObject().value("name").toString() != "columns")
            continue;
        for (const QJsonValue &column : section.toObject().value("data").toArray()) {
            EXPECT_EQ(column.toObject().value("title").toString(),
                      gameNames.value(column.toObject().value("jump_id").toString()));
        }
    }
    ASSERT_FALSE(liveCounts.isEmpty());

    // Every room's game is a game of the list, and its anchor's; a category, a game's detail and
    // an event list rooms of their own game only.
    QHash<QString, QString> eventGames; // event id -> game name
    for (const QJsonValue &event : allPages(base + "/api/event", {{"offset", 0}}, me, dataOf))
        eventGames.insert(event.toObject().value("jump_id").toString(),
                          event.toObject().value("game_name").toString());
    QHash<QString, QString> anchorGames;
    QHash<QString, QSet<QString>> detailRooms; // game id -> the rooms its detail lists
    QHash<QString, QString> sampleTitles;      // title -> sample room id
    for (const QJsonValue &room : SandboxServer::sampleData("rooms").toArray())
        sampleTitles.insert(room.toObject().value("title").toString(),
                            room.toObject().value("jump_id").toString());
    for (const auto &[list, room] : shown) {
        const QString roomId = room.value("jump_id").toString();
        SCOPED_TRACE((list + " " + roomId).toStdString());
        const QString anchorId = room.value("acc_id").toString();
        if (!anchorGames.contains(anchorId))
            anchorGames.insert(anchorId, postData(base + "/api/master/info", {{"acc_id", anchorId}}, me)
                                             .value("game_name")
                                             .toString());
        if (room.contains("game_name")) {
            const QString game = room.value("game_name").toString();
            EXPECT_EQ(gameNames.value(room.value("game_id").toString()), game);
            EXPECT_EQ(anchorGames.value(anchorId), game);
            const QString kind = list.section(' ', 0, 0), id = list.section(' ', 1);
            if (kind == "category" || kind == "game") {
                EXPECT_EQ(room.value("game_id").toString(), id);
            }
            if (kind == "event") {
                EXPECT_EQ(game, eventGames.value(id));
            }
            if (kind == "game")
                detailRooms[id].insert(roomId);
        }
        const QString title = room.value("title").toString();
        if (sampleTitles.contains(title)) {
            EXPECT_EQ(roomId, sampleTitles.value(title)) << title.toStdString();
        }
    }
    for (auto it = liveCounts.cbegin(); it != liveCounts.cend(); ++it)
        EXPECT_EQ(detailRooms.value(it.key()).size(), *it) << gameNames.value(it.key()).toStdString();
    EXPECT_EQ(detailRooms.value("3").size(), 0) << "a game nobody plays live";
}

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
        const QJsonObject anchor = postData(base + "/api/master/info", {{"acc_id", anchorId}});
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
        return postData(base + "/passport/user/getUserInfo", {{"user_id", id}}, anchorSession);
    };
    const QJsonObject me = account();
    const QJsonObject user = me.value("user").toObject();
    EXPECT_TRUE(user.value("is_master").toBool());
    const QString roomId = me.value("room").toObject().value("id").toString();

    const QJsonObject room = postData(base + "/api/room", {{"room_id", roomId}}, anchorSession);
    EXPECT_EQ(room.value("acc_id").toString(), id);
    EXPECT_EQ(room.value("nick_name").toString(), user.value("nick_name").toString());
    const QJsonObject entry = postData(base + "/live/room/enter", {{"room_id", roomId}}, anchorSession);
    EXPECT_EQ(entry.value("room_permission").toObject().value("role").toString(), "master");

    const QJsonObject page = postData(base + "/api/master/info", {{"acc_id", id}}, anchorSession);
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
    EXPECT_EQ(postData(base + "/live/room/enter", {{"room_id", roomId}}, viewer)
                  .value("room_permission")
                  .toObject()
                  .value("role")
                  .toString(),
              "manager");
    const qint64 before = user.value("follow_number").toInteger();
    post(base + "/member/friends/follow", {{"follow_id", id}}, viewer);
    EXPECT_EQ(account().value("user").toObject().value("follow_number").toInteger(), before + 1);
    EXPECT_EQ(postData(base + "/api/master/info", {{"acc_id", id}}, viewer)
                  .value("follow_number")
                  .toVariant()
                  .toLongLong(),
              before + 1);
    EXPECT_EQ(postData(base + "/api/room", {{"room_id", roomId}}, viewer)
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
