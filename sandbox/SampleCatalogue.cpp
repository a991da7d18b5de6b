// Who is live, who plays what and how many watch, for every route that tells of it: the hot list,
// the home sections, the fresh deck, the category, event and game lists, search, the anchor pages,
// the following list and the heartbeat's audience. An anchor is live exactly when its record
// (sandbox/data/anchors.json) says "vdo_status" 1, and a sample room is live exactly when its anchor
// is; no list shows a room live whose anchor's page says otherwise. An anchor's record names the
// games it plays ("playlist", its own "game_name" first); sandbox/data/games.json describes each game
// once, with how many rooms play it live ("live_count"): its live sample rooms, then made-up rooms to
// that count. The anchors of the shut room (10011) and of the one whose broadcast is over (10012) are
// off air.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QHash>
#include <QSet>

namespace {

// Made-up live rooms and their anchors take ids from here, clear of the sample anchors and rooms
// (20001 to 20099, 10001 to 10099) and of the made-up followed anchors (21000 and up).
constexpr int kFirstMadeUpRoom = 10101;
constexpr int kFirstMadeUpRoomAnchor = 20101;

// What an anchor's page and the games lists do not carry of a game's description.
const QStringList kCatalogueOnlyKeys = {QStringLiteral("game_id"), QStringLiteral("live_count"),
                                        QStringLiteral("down_url")};

// The entry of `list` whose `key` is `value` (never an empty one).
std::optional<QJsonObject> entryWith(const QJsonArray &list, QLatin1String key, const QString &value) {
    if (value.isEmpty())
        return std::nullopt;
    for (const QJsonValue &entry : list)
        if (entry.toObject().value(key).toString() == value)
            return entry.toObject();
    return std::nullopt;
}

QJsonObject catalogueGameNamed(const QString &name) {
    return entryWith(catalogueGames(), QLatin1String("game_name"), name)
        .value_or(QJsonObject{{"game_name", name}});
}

QJsonArray cataloguePlaylist(const QJsonArray &names) {
    QJsonArray out;
    for (const QJsonValue &name : names) {
        QJsonObject game = catalogueGameNamed(name.toString());
        for (const QString &key : kCatalogueOnlyKeys)
            game.remove(key);
        out.append(game);
    }
    return out;
}

const QJsonArray &catalogueSampleRooms() {
    static const QJsonArray rooms = SandboxServer::sampleData(QStringLiteral("rooms")).toArray();
    return rooms;
}

// The made-up room at `index` of the live list (after the sample ones), playing `game`, with its
// anchor. Its title is none of the sample rooms': those name one room each.
struct MadeUpRoom {
    QJsonObject room;
    QJsonObject anchor;
};

MadeUpRoom madeUpRoom(int index, int made, const QJsonObject &game) {
    static const QStringList names = {"高光时刻", "周末狂欢", "萌新教学", "午夜频道",   "巅峰对决",
                                      "手速担当", "冷门打法", "开黑车队", "老司机带飞", "一局定胜负"};
    // Names no sample anchor has, so that nobody seems live here and off-air on a page.
    static const QStringList nicks = {"白鹭", "九歌", "晨曦", "归雁", "山川", "小溪", "阿远", "云舟"};
    const QString id = QString::number(kFirstMadeUpRoom + made);
    const QString anchorId = QString::number(kFirstMadeUpRoomAnchor + made);
    const QString nick = nicks[index % nicks.size()] + QString::number(index);
    const QString title = names[index % names.size()];
    const QString gameName = game.value(QLatin1String("game_name")).toString();
    const QString followers = QString::number((index * 131) % 50000);
    const QString avatar = sandboxAddress(QStringLiteral("/static/avatar/") + id + QStringLiteral(".jpg"));
    const QJsonObject room{
        {"img", sandboxAddress(QStringLiteral("/static/cover/") + id + QStringLiteral(".jpg"))},
        {"avatar", avatar},
        {"jump_type", "20"},
        {"jump_id", id},
        {"room_name", title},
        {"nick_name", nick},
        {"title", title},
        {"chatroom_id", "chat" + id},
        {"online", QString::number((index * 7919) % 90000 + 100)},
        {"game_id", game.value(QLatin1String("game_id"))},
        {"game_name", gameName},
        {"acc_id", anchorId},
        {"followed", "0"},
        {"vdoid", "v" + id},
        {"follow_number", followers},
        {"url", ""},
        {"column_id", ""},
        {"room_master", nick},
    };
    const QJsonObject anchor{
        {"acc_id", anchorId},     {"nick_name", nick},
        {"avatar", avatar},       {"gender", 1 + index % 2},
        {"age", 18 + index % 12}, {"follow_number", followers},
        {"detail", ""},           {"room_id", id},
        {"game_name", gameName},  {"room_status", 1},
        {"vdo_status", 1},        {"room_detail", title},
        {"is_master", 1},         {"playlist", cataloguePlaylist(QJsonArray{gameName})},
    };
    return {room, anchor};
}

struct LiveCatalogue {
    QJsonArray rooms;                     // the live list: live sample rooms, then made-up ones
    QHash<QString, QJsonObject> anchors;  // the made-up rooms' anchors by id
    QSet<QString> sampleLiveRooms;        // ids of the live sample rooms
    QHash<QString, QJsonArray> gameRooms; // the live rooms by game id, in the live list's order
};

const LiveCatalogue &liveCatalogue() {
    static const LiveCatalogue catalogue = [] {
        LiveCatalogue c;
        QHash<QString, qint64> owed; // made-up rooms still owed to each game
        for (const QJsonValue &g : catalogueGames())
            owed.insert(g.toObject().value(QLatin1String("game_id")).toString(),
                        g.toObject().value(QLatin1String("live_count")).toInteger());
        for (const QJsonValue &value : catalogueSampleRooms()) {
            const QJsonObject room = value.toObject();
            const std::optional<QJsonObject> anchor =
                catalogueAnchor(room.value(QLatin1String("acc_id")).toString());
            if (!anchor || anchor->value(QLatin1String("vdo_status")).toInteger() != 1)
                continue;
            c.rooms.append(room);
            c.sampleLiveRooms.insert(room.value(QLatin1String("jump_id")).toString());
            --owed[room.value(QLatin1String("game_id")).toString()];
        }
        // One room for each game still owed some, game after game, so that every page of the
        // list mixes them.
        int made = 0;
        for (bool more = true; more;) {
            more = false;
            for (const QJsonValue &g : catalogueGames()) {
                const QString gameId = g.toObject().value(QLatin1String("game_id")).toString();
                if (owed.value(gameId) <= 0)
                    continue;
                --owed[gameId];
                more = true;
                const MadeUpRoom m = madeUpRoom(int(c.rooms.size()), made++, g.toObject());
                c.rooms.append(m.room);
                c.anchors.insert(m.anchor.value(QLatin1String("acc_id")).toString(), m.anchor);
            }
        }
        for (const QJsonValue &room : std::as_const(c.rooms)) {
            QJsonArray &rooms = c.gameRooms[room.toObject().value(QLatin1String("game_id")).toString()];
            rooms.append(room);
        }
        return c;
    }();
    return catalogue;
}

} // namespace

const QJsonArray &catalogueAnchors() {
    static const QJsonArray anchors = [] {
        QJsonArray out;
        for (const QJsonValue &value : SandboxServer::sampleData(QStringLiteral("anchors")).toArray()) {
            QJsonObject anchor = value.toObject();
            anchor.insert(QStringLiteral("playlist"),
                          cataloguePlaylist(anchor.value(QLatin1String("playlist")).toArray()));
            out.append(anchor);
        }
        return out;
    }();
    return anchors;
}

std::optional<QJsonObject> catalogueAnchor(const QString &anchorId) {
    return entryWith(catalogueAnchors(), QLatin1String("acc_id"), anchorId);
}

std::optional<QJsonObject> madeUpLiveAnchor(const QString &anchorId) {
    const auto &anchors = liveCatalogue().anchors;
    const auto it = anchors.constFind(anchorId);
    if (it == anchors.cend())
        return std::nullopt;
    return *it;
}

const QJsonArray &liveRooms() {
    return liveCatalogue().rooms;
}

QJsonArray liveSampleRooms() {
    QJsonArray out;
    for (const QJsonValue &room : catalogueSampleRooms())
        if (isLiveSampleRoom(room.toObject().value(QLatin1String("jump_id")).toString()))
            out.append(room);
    return out;
}

bool isLiveSampleRoom(const QString &roomId) {
    return liveCatalogue().sampleLiveRooms.contains(roomId);
}

const QJsonArray &catalogueGames() {
    static const QJsonArray games =
        SandboxServer::sampleData(QStringLiteral("games")).toObject().value(QLatin1String("games")).toArray();
    return games;
}

std::optional<QJsonObject> catalogueGame(const QString &gameId) {
    return entryWith(catalogueGames(), QLatin1String("game_id"), gameId);
}

QJsonArray liveRoomsOfGame(const QString &gameId) {
    return liveCatalogue().gameRooms.value(gameId);
}
