// The live room's calls of the stand-in service: room information, entering and leaving, the
// user's authority in a room, share information, hot-barrage phrases and moderation.
//
// Roles: every room's anchor is its master (the sample anchor's account, 13900000000, is master
// of room 10005); besides, the sample user manages rooms 10002 and 10005. Moderation checks the caller's role
// and sends the room's notice (items 201 and 202) through the chat relay.
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const QString kClosedRoom = QStringLiteral("10011"); // shut down: 121001
constexpr int kClosedRoomCode = 121001;
constexpr int kUnknownRoomCode = 121002;
// Read by both roleOf and managersOf, so the role a caller gets and the manager list of the room
// agree.
const QStringList kSampleManagerRooms = {QStringLiteral("10002"), QStringLiteral("10005")};
// Rooms whose entry offers the watching reward (10013 with a portrait stream, for the reward over the
// portrait full screen).
const QStringList kRewardRooms = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10013")};
constexpr int kNoPermission = 121003;

// Looked up on each call rather than stored; the result is empty when no account has the sample
// mobile number.
QString sampleUserId(SandboxSessions &sessions) {
    const SandboxSessions::User *sample = sessions.userByMobile(SandboxSessions::kSampleMobile);
    return sample ? sample->id : QString();
}

// The order of the checks decides the role: an anchor is master even in a room listed in
// kSampleManagerRooms. The empty id is sorted out first, because it would otherwise equal a
// missing acc_id, or an empty sample user id, and give a stranger a role.
QString roleOf(SandboxSessions &sessions, const QJsonObject &room, const QString &userId) {
    if (userId.isEmpty())
        return QStringLiteral("viewer");
    const QString roomId = room.value(QLatin1String("jump_id")).toString();
    if (userId == room.value(QLatin1String("acc_id")).toString())
        return QStringLiteral("master");
    if (kSampleManagerRooms.contains(roomId) && userId == sampleUserId(sessions))
        return QStringLiteral("manager");
    return QStringLiteral("viewer");
}

// User 20099 is listed in every room, but roleOf does not read this list, so being on it grants
// nothing by itself. Ids go out as numbers here, while roleOf compares them as strings.
QJsonArray managersOf(SandboxSessions &sessions, const QString &roomId) {
    QJsonArray managers{QJsonObject{{"user_id", 20099}}};
    if (kSampleManagerRooms.contains(roomId))
        managers.append(QJsonObject{{"user_id", sampleUserId(sessions).toLongLong()}});
    return managers;
}

// Builds the answer to entering a room. Only the role, manager list, reward, master and times
// vary; the blacklist and silence fields are constants and do not mirror what moderate hands to
// the chat relay.
QJsonObject authorityJson(SandboxServer &server, const QJsonObject &room, const QString &userId) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    const QString roomId = room.value(QLatin1String("jump_id")).toString();
    const QString role = roleOf(sessions, room, userId);
    const qint64 now = server.nowSeconds();
    // This disabled reward stands for rooms outside kRewardRooms; the others have the whole object
    // replaced, not merged.
    QJsonObject reward{{"enable", false}, {"server_time", now}};
    if (kRewardRooms.contains(roomId))
        reward = watchingRewardStatus(server, userId);
    return QJsonObject{
        {"blacklist_list", QJsonArray()},
        {"silence_list", QJsonArray()},
        {"manager_list", managersOf(sessions, roomId)},
        {"room_permission",
         QJsonObject{{"role", role}, {"role_title", role == QLatin1String("viewer") ? "" : role}}},
        {"silence_status",
         QJsonObject{{"expire_time", 0}, {"server_time", now}, {"silenced", 0}, {"is_permanent", false}}},
        {"watching_reward_status", reward},
        {"master", QJsonObject{{"id", room.value(QLatin1String("acc_id"))},
                               {"is_master", true},
                               {"nick_name", room.value(QLatin1String("nick_name"))}}},
    };
}

// The room a request names, or an answered error.
std::optional<QJsonObject> requestedRoom(const SandboxRequest &req, SandboxReply &reply,
                                         const QString &key = QStringLiteral("room_id")) {
    // An empty result means the error has already been sent, so the calling route must return
    // without replying again. The key can differ because /api/share passes the room as "id".
    const QString roomId = req.param(key);
    if (roomId.isEmpty()) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("缺少参数 ") + key));
        return std::nullopt;
    }
    // A closed room counts as found here; /api/room makes that check itself afterwards.
    const std::optional<QJsonObject> room = sampleRoom(roomId);
    if (!room)
        reply.sendJson(Envelope::error(kUnknownRoomCode, QStringLiteral("房间不存在")));
    return room;
}

// The caller: nobody for a request that claims nobody; an answered error for a claim that
// does not hold.
bool caller(SandboxSessions &sessions, const SandboxRequest &req, SandboxReply &reply, QString &userId) {
    // False means an error was already sent. True with userId left untouched is an anonymous
    // caller, so callers pass in an empty string and test it if they need a login. Device headers
    // are required even from anonymous callers.
    if (!SandboxSessions::hasDeviceHeaders(req)) {
        reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
        return false;
    }
    // Either header alone already counts as a claim and must then pass authentication; a token
    // without acc_id does not fall back to anonymous.
    if (req.header("token").isEmpty() && req.header("acc_id").isEmpty())
        return true;
    const SandboxSessions::User *user = sessions.authenticatedUser(req);
    if (!user) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kSessionInvalid, QStringLiteral("登录已失效，请重新登录")));
        return false;
    }
    userId = user->id;
    return true;
}

enum class Moderation { Silence, SilenceCancel, BlacklistAdd, BlacklistRemove };

// Shared handler of the four moderation routes. The checks run in the order session, room, target,
// role, and each failure sends its own error and returns, so exactly one reply goes out and the
// relay is not touched before all have passed.
void moderate(SandboxServer &server, const SandboxRequest &req, SandboxReply reply, Moderation what) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    QString userId;
    if (!caller(sessions, req, reply, userId))
        return;
    // caller lets anonymous requests through, but moderating needs a user.
    if (userId.isEmpty()) {
        reply.sendJson(Envelope::error(SandboxSessions::kSessionInvalid, QStringLiteral("请先登录")));
        return;
    }
    const std::optional<QJsonObject> room = requestedRoom(req, reply);
    if (!room)
        return;
    const QString target = req.param(QStringLiteral("user_id"));
    if (target.isEmpty()) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("缺少参数 user_id")));
        return;
    }
    // Masters and managers both pass; the four actions make no difference between them.
    if (roleOf(sessions, *room, userId) == QLatin1String("viewer")) {
        reply.sendJson(Envelope::error(kNoPermission, QStringLiteral("你没有权限这样做")));
        return;
    }
    ChatRelay *relay = ChatRelay::of(server);
    // The relay is addressed by the room's chatroom_id, which is a separate field from the jump_id
    // that the request's room_id is matched against.
    const QString chatroom = room->value(QLatin1String("chatroom_id")).toString();
    switch (what) {
    case Moderation::Silence:
        // A time that is missing or not a number reaches the relay as 0.
        relay->setSilenced(chatroom, target, true, req.param(QStringLiteral("time")).toLongLong());
        break;
    case Moderation::SilenceCancel:
        relay->setSilenced(chatroom, target, false);
        break;
    case Moderation::BlacklistAdd:
        relay->setBlacklisted(chatroom, target, true);
        break;
    case Moderation::BlacklistRemove:
        relay->setBlacklisted(chatroom, target, false);
        break;
    }
    reply.sendJson(Envelope::ok());
}

} // namespace

std::optional<QJsonObject> sampleRoom(const QString &roomId) {
    // Without this, an entry lacking a jump_id would match an empty id, since its missing value
    // also reads as an empty string.
    if (roomId.isEmpty())
        return std::nullopt;
    // The sample rooms first (those off air too), then the made-up rooms of the live list, which
    // open as any other.
    for (const QJsonArray &rooms :
         {SandboxServer::sampleData(QStringLiteral("rooms")).toArray(), liveRooms()})
        for (const QJsonValue &room : rooms)
            if (room.toObject().value(QLatin1String("jump_id")).toString() == roomId)
                return room.toObject();
    return std::nullopt;
}

// The handlers keep a reference to the server, and some a pointer to its sessions, so both must
// outlive the routes.
void installRoomRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    SandboxSessions *sessions = &SandboxSessions::of(server);

    http.route(QStringLiteral("/api/room"), [&server](const SandboxRequest &req, SandboxReply reply) {
        QString userId;
        if (!caller(SandboxSessions::of(server), req, reply, userId))
            return;
        const std::optional<QJsonObject> room = requestedRoom(req, reply);
        if (!room)
            return;
        // Checked after the lookup, so an id that is in neither room list answers 121002, and
        // 10011 answers 121001 if it is found.
        if (room->value(QLatin1String("jump_id")).toString() == kClosedRoom) {
            reply.sendJson(Envelope::error(kClosedRoomCode, QStringLiteral("房间已关闭")));
            return;
        }
        reply.sendJson(Envelope::ok(roomForCaller(server, *room, userId)));
    });

    http.route(QStringLiteral("/live/room/enter"),
               [&server, sessions](const SandboxRequest &req, SandboxReply reply) {
                   QString userId;
                   if (!caller(*sessions, req, reply, userId))
                       return;
                   // No else branch is needed: requestedRoom has sent the error when it returns
                   // nothing.
                   if (const std::optional<QJsonObject> room = requestedRoom(req, reply))
                       reply.sendJson(Envelope::ok(authorityJson(server, *room, userId)));
               });

    // Leaving changes no state here; the route checks the caller and the room and then confirms.
    http.route(QStringLiteral("/live/room/leave"), [sessions](const SandboxRequest &req, SandboxReply reply) {
        QString userId;
        if (!caller(*sessions, req, reply, userId))
            return;
        if (requestedRoom(req, reply))
            reply.sendJson(Envelope::ok());
    });

    // Type "2" looks up an anchor; any other type, even a missing one, is treated as a room and
    // echoed back in the answer. There is no caller check, so device headers are not needed.
    http.route(QStringLiteral("/api/share"), [&server](const SandboxRequest &req, SandboxReply reply) {
        if (req.param(QStringLiteral("type")) == QLatin1String("2")) { // an anchor
            const std::optional<QJsonObject> share = anchorShareJson(server, req.param(QStringLiteral("id")));
            reply.sendJson(
                share ? Envelope::ok(*share)
                      : Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("主播不存在")));
            return;
        }
        const std::optional<QJsonObject> room = requestedRoom(req, reply, QStringLiteral("id"));
        if (!room)
            return;
        const QString roomId = room->value(QLatin1String("jump_id")).toString();
        // For room 10005 the url is the server's base address followed by /share/room/10005.
        reply.sendJson(Envelope::ok(QJsonObject{
            {"url", server.baseUrl() + QStringLiteral("/share/room/") + roomId},
            {"type", req.param(QStringLiteral("type"))},
            {"title", room->value(QLatin1String("title"))},
            {"subtitle", room->value(QLatin1String("nick_name")).toString() + QStringLiteral("正在直播")},
            {"img", room->value(QLatin1String("img"))},
        }));
    });

    http.route(QStringLiteral("/cms/hotWords/getListByGameId"),
               [](const SandboxRequest &req, SandboxReply reply) {
                   // The sample data is an object keyed by game id. An unknown or missing game_id
                   // falls through to an empty array, so the answer is a success with an empty
                   // list.
                   const QJsonArray phrases = SandboxServer::sampleData(QStringLiteral("hotwords"))
                                                  .toObject()
                                                  .value(req.param(QStringLiteral("game_id")))
                                                  .toArray();
                   QJsonArray list;
                   // Each phrase is wrapped in an object: ["a","b"] becomes
                   // [{"word":"a"},{"word":"b"}].
                   for (const QJsonValue &phrase : phrases)
                       list.append(QJsonObject{{"word", phrase}});
                   reply.sendJson(Envelope::ok(QJsonObject{{"hot_words_list", list}}));
               });

    const std::pair<const char *, Moderation> moderation[] = {
        {"/live/chat/silence", Moderation::Silence},
        {"/live/chat/silenceCancel", Moderation::SilenceCancel},
        {"/member/blacklist/add", Moderation::BlacklistAdd},
        {"/member/blacklist/remove", Moderation::BlacklistRemove},
    };
    // Each handler copies its action with what = what, because it runs long after this loop and
    // the local table are gone. A new moderation path needs a row in the table and, for a new
    // action, a case in moderate.
    for (const auto &[path, what] : moderation)
        http.route(QString::fromLatin1(path),
                   [&server, what = what](const SandboxRequest &req, SandboxReply reply) {
                       moderate(server, req, std::move(reply), what);
                   });
}
