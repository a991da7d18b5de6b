// Anchors of the stand-in service: each anchor's page record (sandbox/data/anchors.json, plus the
// sample users who are anchors), its share information, and following. Follows and live-notice
// switches are kept per user in the state; follower counts move with them, once per user.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QJsonArray>

namespace {

constexpr int kUnknownAnchor = 140001;
const QString kSection = QStringLiteral("anchors");

std::optional<QJsonObject> sampleAnchor(const QString &id) {
    static const QJsonArray anchors = SandboxServer::sampleData(QStringLiteral("anchors")).toArray();
    for (const QJsonValue &a : anchors)
        if (!id.isEmpty() && a.toObject().value(QLatin1String("acc_id")).toString() == id)
            return a.toObject();
    return std::nullopt;
}

// The anchor as stored: from the sample data, or made from a user who is an anchor.
std::optional<QJsonObject> storedAnchor(SandboxServer &server, const QString &id) {
    if (auto a = sampleAnchor(id))
        return a;
    const SandboxSessions::User *user = SandboxSessions::of(server).userById(id);
    if (!user || !user->isMaster)
        return std::nullopt;
    return QJsonObject{{"acc_id", user->id},     {"nick_name", user->nickName},
                       {"avatar", user->avatar}, {"gender", user->gender},
                       {"age", user->age},       {"follow_number", QString::number(user->followNumber)},
                       {"detail", user->detail}, {"room_id", user->roomId},
                       {"game_name", ""},        {"room_status", 0},
                       {"vdo_status", 0},        {"room_detail", ""},
                       {"is_master", 1},         {"playlist", QJsonArray()}};
}

QStringList idList(const QJsonValue &value) {
    QStringList ids;
    for (const QJsonValue &v : value.toArray())
        ids << v.toString();
    return ids;
}

QJsonArray jsonList(const QStringList &ids) {
    QJsonArray out;
    for (const QString &id : ids)
        out.append(id);
    return out;
}

// The follower count now: the stored one moved by every follow made through the stand-in.
qint64 followers(SandboxServer &server, const QJsonObject &anchor) {
    const QString id = anchor.value(QLatin1String("acc_id")).toString();
    const qint64 base = anchor.value(QLatin1String("follow_number")).toVariant().toLongLong();
    return std::max<qint64>(0, base + SandboxState::of(server).section(kSection).value(id).toInteger());
}

QJsonObject anchorFor(SandboxServer &server, QJsonObject anchor, const QString &userId) {
    const QString id = anchor.value(QLatin1String("acc_id")).toString();
    const SandboxState &state = SandboxState::of(server);
    anchor.insert(QStringLiteral("follow_number"), QString::number(followers(server, anchor)));
    anchor.insert(QStringLiteral("followed"),
                  idList(state.userValue(userId, QStringLiteral("follows"))).contains(id) ? 1 : 0);
    anchor.insert(QStringLiteral("caution"),
                  idList(state.userValue(userId, QStringLiteral("cautions"))).contains(id) ? 1 : 0);
    return anchor;
}

// Device headers always; a token when one is claimed (then it must hold). False when answered.
bool checkCaller(SandboxServer &server, const SandboxRequest &req, SandboxReply &reply, bool loginNeeded,
                 QString &userId) {
    if (!SandboxSessions::hasDeviceHeaders(req)) {
        reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
        return false;
    }
    const bool claims = !req.header("token").isEmpty() || !req.header("acc_id").isEmpty();
    const SandboxSessions::User *user = claims ? SandboxSessions::of(server).authenticatedUser(req) : nullptr;
    if ((claims || loginNeeded) && !user) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kSessionInvalid,
                            claims ? QStringLiteral("登录已失效，请重新登录") : QStringLiteral("请先登录")));
        return false;
    }
    userId = user ? user->id : QString();
    return true;
}

// Adds or removes `id` in the user's list `key`; true when that changed the list.
bool setMember(SandboxState &state, const QString &userId, const QString &key, const QString &id,
               bool member) {
    QStringList ids = idList(state.userValue(userId, key));
    if (ids.contains(id) == member)
        return false;
    if (member)
        ids << id;
    else
        ids.removeAll(id);
    state.setUserValue(userId, key, jsonList(ids));
    return true;
}

void follow(SandboxServer &server, const SandboxRequest &req, SandboxReply reply, bool on) {
    QString userId;
    if (!checkCaller(server, req, reply, true, userId))
        return;
    const QString id = req.param(QStringLiteral("follow_id"));
    const std::optional<QJsonObject> anchor = storedAnchor(server, id);
    if (!anchor || id == userId) {
        reply.sendJson(Envelope::error(kUnknownAnchor, QStringLiteral("主播不存在")));
        return;
    }
    SandboxState &state = SandboxState::of(server);
    // Following again (or unfollowing again) changes nothing: the answer is the same.
    if (setMember(state, userId, QStringLiteral("follows"), id, on)) {
        QJsonObject moved = state.section(kSection);
        moved.insert(id, moved.value(id).toInteger() + (on ? 1 : -1));
        state.setSection(kSection, moved);
        setMember(state, userId, QStringLiteral("cautions"), id, on);
    }
    QJsonObject env =
        Envelope::ok(QJsonObject{{"follow_number", QString::number(followers(server, *anchor))}});
    env.insert(QStringLiteral("msg"), on ? QStringLiteral("关注成功") : QStringLiteral("已取消关注"));
    reply.sendJson(env);
}

} // namespace

std::optional<QJsonObject> anchorShareJson(SandboxServer &server, const QString &anchorId) {
    const std::optional<QJsonObject> anchor = storedAnchor(server, anchorId);
    if (!anchor)
        return std::nullopt;
    const QString nick = anchor->value(QLatin1String("nick_name")).toString();
    QJsonObject share{{"url", server.baseUrl() + QStringLiteral("/share/anchor/") + anchorId},
                      {"type", "2"},
                      {"title", nick + QStringLiteral("的直播间")},
                      {"subtitle", nick + QStringLiteral("邀请你来看直播")}};
    const QString avatar = anchor->value(QLatin1String("avatar")).toString();
    if (!avatar.isEmpty())
        share.insert(QStringLiteral("img"), avatar);
    return share;
}

void installAnchorRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    http.route(QStringLiteral("/api/master/info"), [&server](const SandboxRequest &req, SandboxReply reply) {
        QString userId;
        if (!checkCaller(server, req, reply, false, userId))
            return;
        QString id = req.param(QStringLiteral("acc_id"));
        if (id.isEmpty())
            id = req.param(QStringLiteral("master_id"));
        const std::optional<QJsonObject> anchor = storedAnchor(server, id);
        if (!anchor) {
            reply.sendJson(Envelope::error(kUnknownAnchor, QStringLiteral("主播不存在")));
            return;
        }
        reply.sendJson(Envelope::ok(anchorFor(server, *anchor, userId)));
    });
    http.route(QStringLiteral("/member/friends/follow"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   follow(server, req, std::move(reply), true);
               });
    http.route(QStringLiteral("/api/user/delfollow"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   follow(server, req, std::move(reply), false);
               });
    http.route(QStringLiteral("/api/user/caution"), [&server](const SandboxRequest &req, SandboxReply reply) {
        QString userId;
        if (!checkCaller(server, req, reply, true, userId))
            return;
        // The anchor is named by the body's "acc_id"; the header of that name is the caller.
        const QString id = req.param(QStringLiteral("acc_id"));
        const QString caution = req.param(QStringLiteral("caution"));
        if (!storedAnchor(server, id) || (caution != QLatin1String("1") && caution != QLatin1String("0"))) {
            reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
            return;
        }
        const bool on = caution == QLatin1String("1");
        setMember(SandboxState::of(server), userId, QStringLiteral("cautions"), id, on);
        QJsonObject env = Envelope::ok();
        env.insert(QStringLiteral("msg"),
                   on ? QStringLiteral("已开启开播提醒") : QStringLiteral("已关闭开播提醒"));
        reply.sendJson(env);
    });
    http.route(QStringLiteral("/api/user/myfollow"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   QString userId;
                   if (!checkCaller(server, req, reply, true, userId))
                       return;
                   QJsonArray list;
                   for (const QString &id :
                        idList(SandboxState::of(server).userValue(userId, QStringLiteral("follows"))))
                       if (const std::optional<QJsonObject> anchor = storedAnchor(server, id))
                           list.append(anchorFor(server, *anchor, userId));
                   reply.sendJson(Envelope::ok(QJsonObject{{"list", list}}));
               });
    http.route(QStringLiteral("/member/share/after"), [](const SandboxRequest &, SandboxReply reply) {
        reply.sendJson(Envelope::ok()); // the request log keeps what was shared
    });
}
