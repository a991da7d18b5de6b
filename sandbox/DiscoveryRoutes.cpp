// The discovery lists: the home sections ("/api/home") and the hot list ("/api/hotwar", 200
// rooms in pages of 20). Both are POSTs that must carry the device headers; the hot list's
// offset must be a whole number that is not negative.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QJsonArray>

#include <algorithm>

namespace {

constexpr int kHotPageSize = 20;
constexpr int kRepeatedRoom = 3; // a room of the first page that the second page sends again

QJsonObject tagged(QJsonObject room, const QString &tag, const QString &colour) {
    room.insert("tag", tag);
    room.insert("tag_color", colour);
    return room;
}

// The live rooms (SampleCatalogue.cpp): every room has an empty column id, every ninth a tag (some
// with a colour that is no colour).
const QJsonArray &hotRooms() {
    static const QJsonArray rooms = [] {
        QJsonArray out = liveRooms();
        for (int i = 0; i < out.size(); ++i) {
            QJsonObject room = out[i].toObject();
            room.insert("column_id", "");
            if (i % 9 == 2)
                room = tagged(room, QStringLiteral("新秀"), QStringLiteral("#FF5A5A"));
            else if (i % 9 == 6)
                room = tagged(room, QStringLiteral("热门"), QStringLiteral("not-a-colour"));
            out[i] = room;
        }
        return out;
    }();
    return rooms;
}

// Live sample rooms by id, without tags but for "推荐" on the first when asked.
QJsonArray homeRooms(std::initializer_list<const char *> ids, bool tagFirst) {
    QJsonArray out;
    for (const char *id : ids) {
        for (const QJsonValue &value : hotRooms()) {
            if (value.toObject().value("jump_id").toString() != QLatin1String(id))
                continue;
            QJsonObject room = value.toObject();
            room.remove("tag");
            room.remove("tag_color");
            if (tagFirst && out.isEmpty())
                room = tagged(room, QStringLiteral("推荐"), QStringLiteral("#FF6A00"));
            out.append(room);
        }
    }
    return out;
}

QJsonObject entry(const QString &img, const QString &title, const QString &jumpType, const QString &jumpId,
                  const QString &url = QString()) {
    QJsonObject e{{"img", img}, {"title", title}, {"jump_type", jumpType}, {"jump_id", jumpId}};
    if (!url.isNull())
        e.insert("url", url);
    return e;
}

// The home sections: every style the client knows and one it does not; titles present, empty
// and absent; sections with and without a jump type.
QJsonArray homeSections() {
    const QString banner = sandboxAddress(QStringLiteral("/static/banner/"));
    // The web pages open in the in-app browser: each is a page of the service (WebPageRoutes.cpp).
    QJsonArray banners{entry(banner + "spring.jpg", "春季赛开幕", "90", "", sandboxAddress("/events/spring")),
                       entry(banner + "rookie.jpg", "新人主播招募", "20", "10002"),
                       entry(banner + "cup.jpg", "城市杯决赛", "40", "3")};
    // The hot columns are the catalogue's first six games; each opens its game's detail.
    QJsonArray columns;
    for (qsizetype i = 0; i < std::min<qsizetype>(6, catalogueGames().size()); ++i) {
        const QJsonObject game = catalogueGames().at(i).toObject();
        columns.append(QJsonObject{{"img", game.value("img")},
                                   {"title", game.value("game_name")},
                                   {"jump_type", "30"},
                                   {"jump_id", game.value("game_id")},
                                   {"column_id", game.value("game_id")}});
    }
    const QJsonArray longAds{
        entry(banner + "ad-long.jpg", "赛事直播", "90", "", sandboxAddress("/events/live"))};
    const QJsonArray shortAds{entry(banner + "ad-left.jpg", "礼包领取", "90", "", sandboxAddress("/gifts")),
                              entry(banner + "ad-right.jpg", "充值优惠", "60", "")};
    return QJsonArray{
        QJsonObject{{"name", "banner"}, {"style", "11"}, {"data", banners}},
        QJsonObject{{"name", "columns"},
                    {"style", "12"},
                    {"title", "热门栏目"},
                    {"jump_type", "60"},
                    {"jump_id", ""},
                    {"data", columns}},
        QJsonObject{{"name", "featured"},
                    {"style", "13"},
                    {"title", "精彩推荐"},
                    {"jump_type", ""},
                    {"tag", "精选"},
                    {"data", homeRooms({"10001", "10002"}, true)}},
        QJsonObject{{"name", "long-ad"}, {"style", "91"}, {"data", longAds}},
        QJsonObject{{"name", "hot"},
                    {"style", "14"},
                    {"title", ""},
                    {"jump_type", "50"},
                    {"jump_id", "1"},
                    {"data", homeRooms({"10014", "10004", "10005", "10007"}, true)}},
        QJsonObject{{"name", "short-ads"}, {"style", "92"}, {"data", shortAds}},
        QJsonObject{{"name", "future"},
                    {"style", "77"},
                    {"title", "新版本专区"},
                    {"data", homeRooms({"10008"}, false)}},
    };
}

bool refused(const SandboxRequest &rq, SandboxReply &reply) {
    if (rq.method == "POST" && SandboxSessions::hasDeviceHeaders(rq))
        return false;
    reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
    return true;
}

} // namespace

void installDiscoveryRoutes(SandboxServer &server) {
    server.http().route(QStringLiteral("/api/home"), [](const SandboxRequest &rq, SandboxReply reply) {
        if (refused(rq, reply))
            return;
        reply.sendJson(Envelope::ok(homeSections()));
    });

    server.http().route(QStringLiteral("/api/hotwar"), [](const SandboxRequest &rq, SandboxReply reply) {
        if (refused(rq, reply))
            return;
        const QJsonValue offsetValue = rq.json().value("offset");
        const double asked = offsetValue.toDouble(-1);
        if (!offsetValue.isDouble() || asked < 0 || asked != double(qint64(asked)))
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
        const QJsonArray &rooms = hotRooms();
        const qint64 from = qMin(qint64(asked), qint64(rooms.size()));
        const qint64 to = qMin(from + kHotPageSize, qint64(rooms.size()));
        QJsonArray page;
        for (qint64 i = from; i < to; ++i) {
            page.append(rooms[i]);
            if (from == kHotPageSize && i == from + 4) // the second page repeats a room of the first
                page.append(rooms[kRepeatedRoom]);
        }
        const QJsonObject section{{"name", "hot"},   {"style", "14"}, {"title", "热门"}, {"tag", ""},
                                  {"jump_type", ""}, {"jump_id", ""}, {"data", page}};
        QJsonObject env = Envelope::ok(section);
        env.insert("offset", to < rooms.size() ? to : 0);
        reply.sendJson(env);
    });
}
