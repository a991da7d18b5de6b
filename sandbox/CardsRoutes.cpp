// The fresh deck, search, columns, categories, events and games of the stand-in service.
//   "/api/fresh"          {"offset": "0" as text}: 15 live rooms under "data"/"data"
//   "/search/room|master" {"offset", "_auth", "keywords"}: pages of 10 rooms (titles match) or anchors
//                         (nick names match); the access code is sandbox/data/search.json's
//   "/api/column"         the column sections: titled event (21) and game (22) sections; after
//                         "/sandbox/columns" {"odd": true} the sections that try the screen's
//                         fallbacks instead (wrong styles, no or empty titles, uneven lists)
//   "/api/category/<id>", "/api/event", "/api/event/<id>", "/api/game", "/api/game/<id>"
//                         {"offset": number}: pages of 20, each list repeating one entry on its second page;
//                         the games are sandbox/data/games.json's, a category is a game's live rooms
//                         and an event shows some of its game's (SampleCatalogue.cpp)
// Every route wants a POST with the device headers and parameters of the right types.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace {

constexpr int kPageSize = 20;
constexpr int kSearchPageSize = 10;
constexpr int kWrongAuth = 100003;
const QString kStatic = sandboxAddress(QStringLiteral("/static/"));

QJsonArray sampleRooms() {
    return SandboxServer::sampleData(QStringLiteral("rooms")).toArray();
}

const QString kColumnsSection = QStringLiteral("columns");

QJsonObject withTag(QJsonObject room, const QString &tag, const QString &colour) {
    room.insert("tag", tag);
    room.insert("tag_color", colour);
    return room;
}

// Up to `count` of the game's live rooms, every third tagged.
QJsonArray roomsOfGame(const QString &gameId, qsizetype count = std::numeric_limits<qsizetype>::max()) {
    const QJsonArray rooms = liveRoomsOfGame(gameId);
    QJsonArray out;
    for (qsizetype i = 0; i < std::min(count, rooms.size()); ++i) {
        QJsonObject room = rooms[i].toObject();
        if (i % 3 == 0)
            room = withTag(room, QStringLiteral("赛事"), QStringLiteral("#2E8BFF"));
        out.append(room);
    }
    return out;
}

// The game of event `i`: games with rooms live, so that every event has some.
QJsonObject eventGame(int i) {
    static const QStringList games = {"1", "2", "5", "6"};
    return catalogueGame(games[i % games.size()]).value_or(QJsonObject());
}

QJsonObject event(int i) {
    QJsonObject e{{"jump_type", "40"},
                  {"jump_id", QString::number(i)},
                  {"style", "21"},
                  {"title", QStringLiteral("城市杯 第%1轮").arg(i)},
                  {"end_time", "12月31日 22:00"},
                  {"img", kStatic + "banner/event" + QString::number(i) + ".jpg"},
                  {"event_id", QString::number(i)},
                  {"game_name", eventGame(i).value("game_name")},
                  {"status", i % 3},
                  {"start_time", QStringLiteral("12月%1日 20:00").arg(i % 28 + 1)}};
    return e;
}

QJsonObject withoutStartTime(QJsonObject event) {
    event.remove("start_time");
    return event;
}

// A game of the catalogue as the game lists show it: it opens its detail, and its live count is
// the number of rooms the detail lists.
QJsonObject gameEntry(const QJsonObject &g) {
    const QString id = g.value("game_id").toString();
    return QJsonObject{{"title", g.value("game_name")},
                       {"container_id", "c" + id},
                       {"down_size", QStringLiteral("%1MB").arg(40 + id.toInt())},
                       {"game_name", g.value("game_name")},
                       {"game_info", g.value("info")},
                       {"img", g.value("img")},
                       {"live_count", liveRoomsOfGame(id).size()},
                       {"jump_type", "30"},
                       {"jump_id", id},
                       {"ios_url", g.value("ios_url")},
                       {"down_url", g.value("down_url")}};
}

// The catalogue's game at `i`, from 1.
QJsonObject game(int i) {
    return gameEntry(catalogueGames().at(i - 1).toObject());
}

// The usual first sections: events (21) and games (22) under their titles.
QJsonArray hotSections(const QJsonArray &events, const QJsonArray &games) {
    return QJsonArray{
        QJsonObject{{"name", "events"},
                    {"title", "热门赛事"},
                    {"style", "21"},
                    {"jump_type", "70"},
                    {"jump_id", ""},
                    {"events", events}},
        QJsonObject{{"name", "games"},
                    {"title", "热门游戏"},
                    {"style", "22"},
                    {"jump_type", "60"},
                    {"jump_id", ""},
                    {"games", games}},
    };
}

QJsonArray sixGames() {
    QJsonArray games;
    for (int i = 1; i <= 6; ++i)
        games.append(game(i));
    return games;
}

// What a service sends: titled sections whose styles fit their lists.
QJsonArray columnSections() {
    QJsonArray events, moreEvents;
    for (int i = 1; i <= 4; ++i)
        events.append(event(i));
    for (int i = 5; i <= 8; ++i)
        moreEvents.append(event(i));
    QJsonArray sections = hotSections(events, sixGames());
    sections.append(QJsonObject{{"name", "more-events"},
                                {"title", "精彩赛事"},
                                {"style", "21"},
                                {"jump_type", "70"},
                                {"jump_id", ""},
                                {"events", moreEvents}});
    return sections;
}

// Sections that try the screen's fallbacks: no title, an empty one, games in an event section,
// uneven lists, a style the screen has no cell for and an event without a start time.
QJsonArray oddColumnSections() {
    QJsonArray events, onlyGames;
    for (int i = 1; i <= 3; ++i)
        events.append(event(i));
    events.append(withoutStartTime(event(4)));
    onlyGames.append(game(2));
    onlyGames.append(game(5));
    QJsonArray sections = hotSections(events, sixGames());
    for (const QJsonValue &odd : QJsonArray{
             QJsonObject{
                 {"name", "more-events"}, {"style", "21"}, {"events", QJsonArray{event(5), event(6)}}},
             QJsonObject{{"name", "event-games"},
                         {"title", ""},
                         {"style", "21"},
                         {"jump_type", ""},
                         {"games", onlyGames}},
             QJsonObject{{"name", "uneven"},
                         {"title", "赛事与游戏"},
                         {"style", "21"},
                         {"jump_type", "70"},
                         {"events", QJsonArray{event(7)}},
                         {"games", QJsonArray{game(1), game(2), game(3)}}},
             QJsonObject{
                 {"name", "big"}, {"title", "大图"}, {"style", "13"}, {"events", QJsonArray{event(8)}}},
         })
        sections.append(odd);
    return sections;
}

// 30 events; every game.
QJsonArray allEvents() {
    QJsonArray out;
    for (int i = 1; i <= 30; ++i)
        out.append(event(i));
    return out;
}

QJsonArray allGames() {
    QJsonArray out;
    for (int i = 1; i <= catalogueGames().size(); ++i)
        out.append(game(i));
    return out;
}

bool refused(const SandboxRequest &rq, SandboxReply &reply) {
    if (rq.method == "POST" && SandboxSessions::hasDeviceHeaders(rq))
        return false;
    reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
    return true;
}

// The "offset" parameter as a whole number that is not negative; nothing (answered) otherwise.
std::optional<qint64> numberOffset(const SandboxRequest &rq, SandboxReply &reply) {
    const QJsonValue v = rq.json().value("offset");
    const double asked = v.toDouble(-1);
    if (!v.isDouble() || asked < 0 || asked != double(qint64(asked))) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
        return std::nullopt;
    }
    return qint64(asked);
}

// One page of `list` from `offset`; the second page starts with the first page's first entry again.
QJsonArray page(const QJsonArray &list, qint64 offset, int size, qint64 *next) {
    const qint64 from = std::min<qint64>(offset, list.size());
    const qint64 to = std::min<qint64>(from + size, list.size());
    QJsonArray out;
    if (from == size && !list.isEmpty())
        out.append(list[0]);
    for (qint64 i = from; i < to; ++i)
        out.append(list[i]);
    *next = to < list.size() ? to : 0;
    return out;
}

void sendPage(SandboxReply &reply, const QJsonValue &data, qint64 next) {
    QJsonObject env = Envelope::ok(data);
    env.insert("offset", next);
    reply.sendJson(env);
}

// The id after `prefix` in the path: one segment, else nothing.
QString idAfter(const SandboxRequest &rq, const QString &prefix) {
    const QString id = rq.path.mid(prefix.size());
    return id.contains('/') ? QString() : id;
}

QString searchAuth() {
    return SandboxServer::sampleData(QStringLiteral("search")).toObject().value("auth").toString();
}

// A sample room as the search sees it now: live when its anchor is, else off air since its last
// programme.
QJsonObject liveEntry(const QJsonObject &r) {
    const bool live = isLiveSampleRoom(r.value("jump_id").toString());
    QJsonObject entry{{"title", r.value("title")},
                      {"nick", r.value("nick_name")},
                      {"master_id", r.value("acc_id")},
                      {"room_id", r.value("jump_id")},
                      {"snapshot", r.value("img")},
                      {"online", live ? r.value("online").toString().toLongLong() : 0},
                      {"live", live}};
    if (!live)
        entry.insert("last_broad", 1'765'090'000);
    return entry;
}

// Rooms to search: the sample rooms as they are now and 20 past programmes of their anchors.
QJsonArray searchRooms() {
    static const QStringList past = {"昨夜巅峰赛回放", "新手教学回放", "周末开黑回放", "赛事复盘",
                                     "深夜电台回放"};
    QJsonArray out;
    const QJsonArray rooms = sampleRooms();
    for (const QJsonValue &v : rooms) {
        out.append(liveEntry(v.toObject()));
    }
    for (int i = 0; i < 20; ++i) {
        const QJsonObject r = rooms[i % rooms.size()].toObject();
        out.append(QJsonObject{{"title", past[i % past.size()] + QString::number(i + 1)},
                               {"nick", r.value("nick_name")},
                               {"master_id", r.value("acc_id")},
                               {"room_id", r.value("jump_id")},
                               {"snapshot", r.value("img")},
                               {"online", 0},
                               {"live", false},
                               {"last_broad", 1'765'000'000 + i * 3600}});
    }
    return out;
}

QJsonObject hit(SandboxServer &server, const QJsonObject &r, const QString &userId) {
    const QString masterId = r.value("master_id").toString();
    const bool live = r.value("live").toBool();
    const bool followed = sandboxFollows(server, userId).contains(masterId);
    const qint64 roomId = r.value("room_id").toString().toLongLong();
    // The anchor as the anchor's page tells of them.
    const QJsonObject anchor = anchorAsServed(server, masterId, userId).value_or(QJsonObject());
    const auto told = [&anchor](const char *key, const QJsonValue &otherwise) {
        return anchor.contains(QLatin1String(key)) ? anchor.value(QLatin1String(key)) : otherwise;
    };
    return QJsonObject{
        {"jump_id", r.value("room_id")},
        {"jump_type", "20"},
        {"jump", ""},
        {"room", QJsonObject{{"master_id", masterId},
                             {"chatroom_id", "chat" + r.value("room_id").toString()},
                             {"last_broad", live ? 0 : r.value("last_broad").toInteger()},
                             {"online", r.value("online").toInteger()},
                             {"status", 1},
                             {"vdoid", roomId},
                             {"notice", ""},
                             {"x_online", r.value("online").toInteger()},
                             {"vdo_status", live ? 1 : 0},
                             {"snapshot", r.value("snapshot")}}},
        {"master",
         QJsonObject{{"last_login", 1'765'000'000},
                     {"status", 1},
                     {"nick_name", told("nick_name", r.value("nick"))},
                     {"avatar", told("avatar", kStatic + "avatar/" + r.value("room_id").toString() + ".jpg")},
                     {"source", "mobile"},
                     {"age", told("age", 24)},
                     {"gender", told("gender", 1)},
                     {"follow_number",
                      told("follow_number", (masterId.toLongLong() * 37) % 5000).toVariant().toLongLong()},
                     {"detail", told("detail", "")},
                     {"is_master", 1},
                     {"coin", 0},
                     {"cash", 0},
                     {"is_follow", followed ? 1 : 0}}},
        {"vdoid", QJsonObject{{"vdo_name", r.value("title")},
                              {"room_id", roomId},
                              {"status", live ? 1 : 2},
                              {"column_id", 1},
                              {"start_time", 1'765'000'000},
                              {"stop_time", live ? 0 : 1'765'003'600}}},
    };
}

// The anchors to search: the anchor of each sample room (the sample anchor's account among them).
QJsonArray searchAnchors() {
    QJsonArray out;
    for (const QJsonValue &v : sampleRooms())
        out.append(liveEntry(v.toObject()));
    return out;
}

void search(SandboxServer &server, const SandboxRequest &rq, SandboxReply reply, bool anchors) {
    if (refused(rq, reply))
        return;
    const QJsonObject params = rq.json();
    const auto offset = numberOffset(rq, reply);
    if (!offset)
        return;
    if (!params.value("keywords").isString() || !params.value("_auth").isString())
        return reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
    if (params.value("_auth").toString() != searchAuth())
        return reply.sendJson(Envelope::error(kWrongAuth, QStringLiteral("搜索授权码不对")));
    const QString keywords = params.value("keywords").toString();
    const SandboxSessions::User *user = SandboxSessions::of(server).authenticatedUser(rq);
    const QString userId = user ? user->id : QString();
    QJsonArray matches;
    for (const QJsonValue &v : anchors ? searchAnchors() : searchRooms()) {
        const QJsonObject r = v.toObject();
        const QString text = r.value(anchors ? "nick" : "title").toString();
        if (text.contains(keywords, Qt::CaseInsensitive))
            matches.append(hit(server, r, userId));
    }
    const qint64 from = std::min<qint64>(*offset, matches.size());
    const qint64 to = std::min<qint64>(from + kSearchPageSize, matches.size());
    QJsonArray list;
    for (qint64 i = from; i < to; ++i)
        list.append(matches[i]);
    const QString block = anchors ? QStringLiteral("master_block") : QStringLiteral("room_block");
    sendPage(reply, QJsonObject{{block, QJsonObject{{"list", list}}}}, to < matches.size() ? to : 0);
}

} // namespace

void installCardsRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    http.route(QStringLiteral("/api/fresh"), [](const SandboxRequest &rq, SandboxReply reply) {
        if (refused(rq, reply))
            return;
        if (!rq.json().value("offset").isString())
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
        const QJsonArray rooms = liveSampleRooms();
        QJsonArray deck;
        for (int i = 0; i < 15; ++i)
            deck.append(rooms[i % rooms.size()]);
        reply.sendJson(Envelope::ok(QJsonObject{{"data", deck}}));
    });

    http.route(QStringLiteral("/search/room"), [&server](const SandboxRequest &rq, SandboxReply reply) {
        search(server, rq, std::move(reply), false);
    });
    http.route(QStringLiteral("/search/master"), [&server](const SandboxRequest &rq, SandboxReply reply) {
        search(server, rq, std::move(reply), true);
    });

    http.route(QStringLiteral("/api/column"), [&server](const SandboxRequest &rq, SandboxReply reply) {
        if (refused(rq, reply))
            return;
        const bool odd = SandboxState::of(server).section(kColumnsSection).value("odd").toBool();
        reply.sendJson(Envelope::ok(odd ? oddColumnSections() : columnSections()));
    });
    // {"odd": true} serves the sections that try the screen's fallbacks, {"odd": false} the usual ones.
    http.route(QStringLiteral("/sandbox/columns"), [&server](const SandboxRequest &rq, SandboxReply reply) {
        const QJsonValue odd = rq.json().value("odd");
        if (!odd.isBool())
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("odd: true or false")), 400);
        setOddColumnSections(server, odd.toBool());
        reply.sendJson(Envelope::ok());
    });
    // Paged lists: the id after the prefix (for the "/<id>" routes) and the page's offset.
    auto paged = [&http](const QString &path, bool withId,
                         std::function<void(const QString &id, qint64 offset, SandboxReply &reply)> pager) {
        auto handler = [path, withId, pager](const SandboxRequest &rq, SandboxReply reply) {
            if (refused(rq, reply))
                return;
            const auto offset = numberOffset(rq, reply);
            if (offset)
                pager(withId ? idAfter(rq, path) : QString(), *offset, reply);
        };
        if (withId)
            http.routePrefix(path, handler);
        else
            http.route(path, handler);
    };
    auto listPage = [](const QJsonArray &list, qint64 offset, SandboxReply &reply) {
        qint64 next = 0;
        const QJsonArray items = page(list, offset, kPageSize, &next);
        sendPage(reply, items, next);
    };

    // A category is a game's live rooms; one that is no game's is empty.
    paged(QStringLiteral("/api/category/"), true, [](const QString &id, qint64 offset, SandboxReply &reply) {
        qint64 next = 0;
        const QJsonArray list = page(roomsOfGame(id), offset, kPageSize, &next);
        sendPage(reply, QJsonObject{{"data", list}}, next);
    });
    paged(QStringLiteral("/api/event"), false,
          [listPage](const QString &, qint64 offset, SandboxReply &reply) {
              listPage(allEvents(), offset, reply);
          });
    // Odd events show up to 25 of their game's live rooms, even ones up to 8.
    paged(QStringLiteral("/api/event/"), true,
          [listPage](const QString &id, qint64 offset, SandboxReply &reply) {
              const int n = id.toInt();
              const QString game = eventGame(n).value("game_id").toString();
              listPage(n >= 1 && n <= 30 ? roomsOfGame(game, n % 2 ? 25 : 8) : QJsonArray(), offset, reply);
          });
    paged(QStringLiteral("/api/game"), false,
          [listPage](const QString &, qint64 offset, SandboxReply &reply) {
              listPage(allGames(), offset, reply);
          });
    // A game with its live rooms (game 3 has none).
    paged(QStringLiteral("/api/game/"), true, [](const QString &id, qint64 offset, SandboxReply &reply) {
        const std::optional<QJsonObject> known = catalogueGame(id);
        if (!known)
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("没有这款游戏")));
        QJsonObject g = gameEntry(*known);
        qint64 next = 0;
        g.insert("data", page(roomsOfGame(id), offset, kPageSize, &next));
        sendPage(reply, g, next);
    });
}

void setOddColumnSections(SandboxServer &server, bool odd) {
    SandboxState::of(server).setSection(kColumnsSection, odd ? QJsonObject{{"odd", true}} : QJsonObject());
}
