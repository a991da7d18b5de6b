#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {
bool flag(const SandboxRequest &req, const QString &name, bool fallback) {
    if (!req.hasParam(name))
        return fallback;
    const QString v = req.param(name).trimmed().toLower();
    return !(v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no"));
}

// The test controls need a room and, for moderation, a user.
bool needParams(const SandboxRequest &req, SandboxReply &reply, const QStringList &names) {
    for (const QString &name : names) {
        if (req.param(name).isEmpty()) {
            reply.sendJson(Envelope::error(10001, QStringLiteral("缺少参数 %1").arg(name)));
            return false;
        }
    }
    return true;
}

// The chat room a control's "room_id" names: a chat-room id as it is (a sample room's "chat10001",
// or any room somebody joined), or a sample room's id ("10001") as that room's chat room. Answers
// an error naming the ids it takes, and returns nothing, when it names neither.
QString chatRoomOf(const ChatRelay &relay, const SandboxRequest &req, SandboxReply &reply) {
    const QString id = req.param(QStringLiteral("room_id"));
    if (relay.knowsRoom(id))
        return id;
    for (const QJsonValue &room : SandboxServer::sampleData(QStringLiteral("rooms")).toArray())
        if (room.toObject().value(QLatin1String("chatroom_id")).toString() == id)
            return id;
    if (const std::optional<QJsonObject> room = sampleRoom(id))
        return room->value(QLatin1String("chatroom_id")).toString();
    reply.sendJson(Envelope::error(
        SandboxSessions::kBadParameters,
        QStringLiteral("没有聊天室 %1：room_id 填聊天室号（如 chat10001）或房间号（如 10001）").arg(id)));
    return {};
}
// The chat id of a visitor on the device: a digest, so the device id itself never travels to
// the others in the room.
QString visitorIdOf(const QByteArray &deviceId) {
    return QStringLiteral("visitor_") +
           QString::fromLatin1(
               QCryptographicHash::hash(deviceId, QCryptographicHash::Sha256).toHex().left(16));
}
} // namespace

void installChatRoutes(SandboxServer &server) {
    auto *relay = new ChatRelay(&server);
    SandboxHttp &http = server.http();

    // The chat token of the logged-in user the request authenticates ("token" and "acc_id"),
    // or of a new visitor when it claims nobody; a claim that does not hold is a lost session.
    SandboxSessions *sessions = &SandboxSessions::of(server);
    http.route(QStringLiteral("/live/chat/token"), [relay, sessions](const SandboxRequest &req,
                                                                     SandboxReply reply) {
        if (!SandboxSessions::hasDeviceHeaders(req)) {
            reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
            return;
        }
        QString userId;
        QString name;
        if (!req.header("token").isEmpty() || !req.header("acc_id").isEmpty()) {
            const SandboxSessions::User *user = sessions->authenticatedUser(req);
            if (!user) {
                reply.sendJson(Envelope::error(SandboxSessions::kSessionInvalid,
                                               QStringLiteral("登录已失效，请重新登录")));
                return;
            }
            userId = user->id;
            name = user->nickName;
        } else {
            // A visitor is the device: the same id, and so the same name, at every join, after a
            // restart of the client and of the stand-in alike.
            userId = visitorIdOf(req.header("dev_id"));
            // What the chat shows of a visitor: a guest name, not the account id.
            name = QStringLiteral("游客") + userId.right(4);
        }
        reply.sendJson(
            Envelope::ok(QJsonObject{{"token", relay->issueToken(userId, name)}, {"userId", userId}}));
    });

    // Test controls. Their "room_id" is a chat-room id or a sample room's id (chatRoomOf).
    http.route(QStringLiteral("/sandbox/chat/silence"), [relay](const SandboxRequest &req,
                                                                SandboxReply reply) {
        if (!needParams(req, reply, {QStringLiteral("room_id"), QStringLiteral("user_id")}))
            return;
        const QString room = chatRoomOf(*relay, req, reply);
        if (room.isEmpty())
            return;
        relay->setSilenced(room, req.param(QStringLiteral("user_id")), flag(req, QStringLiteral("on"), true),
                           req.param(QStringLiteral("time")).toLongLong(),
                           flag(req, QStringLiteral("quiet"), false));
        reply.sendJson(Envelope::ok());
    });
    http.route(QStringLiteral("/sandbox/chat/blacklist"),
               [relay](const SandboxRequest &req, SandboxReply reply) {
                   if (!needParams(req, reply, {QStringLiteral("room_id"), QStringLiteral("user_id")}))
                       return;
                   const QString room = chatRoomOf(*relay, req, reply);
                   if (room.isEmpty())
                       return;
                   relay->setBlacklisted(room, req.param(QStringLiteral("user_id")),
                                         flag(req, QStringLiteral("on"), true),
                                         flag(req, QStringLiteral("quiet"), false));
                   reply.sendJson(Envelope::ok());
               });
    // {"on"}: the relay keeps its connections and answers nothing (ChatRelay::setUnanswering).
    http.route(QStringLiteral("/sandbox/chat/unanswering"),
               [relay](const SandboxRequest &req, SandboxReply reply) {
                   relay->setUnanswering(flag(req, QStringLiteral("on"), true));
                   reply.sendJson(Envelope::ok());
               });
    // {"room_id", "body": object or text sent as it is, "object_name" (default "RC:RichMsg")}
    http.route(QStringLiteral("/sandbox/chat/system"), [relay](const SandboxRequest &req,
                                                               SandboxReply reply) {
        if (!needParams(req, reply, {QStringLiteral("room_id")}))
            return;
        const QString room = chatRoomOf(*relay, req, reply);
        if (room.isEmpty())
            return;
        const QJsonValue body = req.json().value(QLatin1String("body"));
        const QByteArray bytes = body.isObject()
                                     ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                     : body.toString().toUtf8();
        const QString objectName = req.param(QStringLiteral("object_name"));
        relay->sendSystemLine(room, bytes, objectName.isEmpty() ? QStringLiteral("RC:RichMsg") : objectName);
        reply.sendJson(Envelope::ok());
    });
    // {"room_id", "count", "rate": lines a second, 0 for as fast as the relay goes}; the answer
    // names the chat room the lines went to.
    http.route(QStringLiteral("/sandbox/chat/flood"), [relay](const SandboxRequest &req, SandboxReply reply) {
        if (!needParams(req, reply, {QStringLiteral("room_id")}))
            return;
        const QString room = chatRoomOf(*relay, req, reply);
        if (room.isEmpty())
            return;
        const int count =
            int(std::clamp<qint64>(req.param(QStringLiteral("count")).toLongLong(), 0, 10'000'000));
        relay->flood(room, count,
                     int(std::clamp<qint64>(req.param(QStringLiteral("rate")).toLongLong(), 0, 1'000'000)));
        reply.sendJson(Envelope::ok(QJsonObject{{"count", count}, {"chatroom_id", room}}));
    });
}

bool startChatRelay(SandboxServer &server, quint16 port) {
    ChatRelay *relay = ChatRelay::of(server);
    const quint16 taken = relay ? relay->listen(port) : 0;
    if (taken == 0)
        return false;
    server.setPort(QStringLiteral("chat"), taken);
    return true;
}
