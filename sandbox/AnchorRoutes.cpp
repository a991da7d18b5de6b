// Anchors of the stand-in service: each anchor's page record (sandbox/data/anchors.json and the
// made-up live rooms' anchors, SampleCatalogue.cpp, plus the sample users who are anchors), its
// share information, and following. Follows and live-notice
// switches are kept per user in the state; follower counts move with them, once per user. The
// sample user starts out following 25 anchors.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QJsonArray>

#include <algorithm>

namespace {

constexpr int kUnknownAnchor = 140001;
const QString kSection = QStringLiteral("anchors");
const QString kFollows = QStringLiteral("follows");
const QString kCautions = QStringLiteral("cautions");
constexpr int kFollowPage = 20;
// Anchors made up for long follow lists ("/sandbox/follows"): ids kFirstMadeAnchor and up, none
// live, each a copy of a sample anchor under its own id and name.
constexpr qint64 kFirstMadeAnchor = 21000;
constexpr qint64 kMaxFollows = 1000;

// A sample anchor, the anchor of a made-up live room, or a made-up followed anchor.
std::optional<QJsonObject> sampleAnchor(const QString &id) {
    if (auto anchor = catalogueAnchor(id))
        return anchor;
    if (auto anchor = madeUpLiveAnchor(id))
        return anchor;
    bool number = false;
    const qint64 made = id.toLongLong(&number) - kFirstMadeAnchor;
    if (!number || made < 0 || made >= kMaxFollows || QString::number(made + kFirstMadeAnchor) != id ||
        catalogueAnchors().isEmpty())
        return std::nullopt;
    QJsonObject anchor = catalogueAnchors().at(made % catalogueAnchors().size()).toObject();
    anchor.insert(QStringLiteral("acc_id"), id);
    anchor.insert(QStringLiteral("nick_name"),
                  anchor.value(QLatin1String("nick_name")).toString() + QString::number(made + 1));
    anchor.insert(QStringLiteral("room_id"), QString());
    anchor.insert(QStringLiteral("room_status"), 0);
    anchor.insert(QStringLiteral("vdo_status"), 0);
    anchor.insert(QStringLiteral("room_detail"), QString());
    anchor.insert(QStringLiteral("follow_number"), QString::number(made * 37 % 5000));
    return anchor;
}

// The sample user's follows until it changes them: 25 anchors, the first of them live in the
// sample rooms, live notices on for two of every three.
QStringList sampleFollows(qint64 count) {
    QStringList ids;
    for (qint64 i = 0; i < std::min<qint64>(count, 25); ++i)
        ids << QString::number(20006 + i);
    for (qint64 i = 25; i < count; ++i)
        ids << QString::number(kFirstMadeAnchor + i - 25);
    return ids;
}

bool isSampleUser(SandboxServer &server, const QString &userId) {
    const SandboxSessions::User *sample =
        SandboxSessions::of(server).userByMobile(SandboxSessions::kSampleMobile);
    return sample && !userId.isEmpty() && sample->id == userId;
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

// The user's list `key` (follows or live notices): as stored, or the sample user's first lists.
QStringList memberList(SandboxServer &server, const QString &userId, const QString &key) {
    const QJsonObject user = SandboxState::of(server).user(userId);
    if (user.contains(key) || !isSampleUser(server, userId))
        return idList(user.value(key));
    const QStringList follows = sampleFollows(25);
    if (key == kFollows)
        return follows;
    QStringList cautions;
    for (qsizetype i = 0; i < follows.size(); ++i)
        if (i % 3 != 2)
            cautions << follows.at(i);
    return cautions;
}

// The follower count now: an anchor with an account keeps it there (the "me" tab shows it too);
// others, the stored one moved by every follow made through the stand-in.
qint64 followers(SandboxServer &server, const QJsonObject &anchor) {
    const QString id = anchor.value(QLatin1String("acc_id")).toString();
    if (const SandboxSessions::User *user = SandboxSessions::of(server).userById(id))
        return qint64(user->followNumber);
    const qint64 base = anchor.value(QLatin1String("follow_number")).toVariant().toLongLong();
    return std::max<qint64>(0, base + SandboxState::of(server).section(kSection).value(id).toInteger());
}

QJsonObject anchorFor(SandboxServer &server, QJsonObject anchor, const QString &userId) {
    const QString id = anchor.value(QLatin1String("acc_id")).toString();
    anchor.insert(QStringLiteral("follow_number"), QString::number(followers(server, anchor)));
    anchor.insert(QStringLiteral("followed"), memberList(server, userId, kFollows).contains(id) ? 1 : 0);
    anchor.insert(QStringLiteral("caution"), memberList(server, userId, kCautions).contains(id) ? 1 : 0);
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
bool setMember(SandboxServer &server, const QString &userId, const QString &key, const QString &id,
               bool member) {
    QStringList ids = memberList(server, userId, key);
    if (ids.contains(id) == member)
        return false;
    if (member)
        ids << id;
    else
        ids.removeAll(id);
    SandboxState::of(server).setUserValue(userId, key, jsonList(ids));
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
    if (setMember(server, userId, kFollows, id, on)) {
        if (SandboxSessions::User *account = SandboxSessions::of(server).userById(id)) {
            account->followNumber =
                on ? account->followNumber + 1 : std::max<quint64>(account->followNumber, 1) - 1;
        } else {
            QJsonObject moved = state.section(kSection);
            moved.insert(id, moved.value(id).toInteger() + (on ? 1 : -1));
            state.setSection(kSection, moved);
        }
        setMember(server, userId, kCautions, id, on);
    }
    QJsonObject env =
        Envelope::ok(QJsonObject{{"follow_number", QString::number(followers(server, *anchor))}});
    env.insert(QStringLiteral("msg"), on ? QStringLiteral("关注成功") : QStringLiteral("已取消关注"));
    reply.sendJson(env);
}

} // namespace

std::optional<QJsonObject> anchorAsServed(SandboxServer &server, const QString &anchorId,
                                          const QString &userId) {
    const std::optional<QJsonObject> anchor = storedAnchor(server, anchorId);
    if (!anchor)
        return std::nullopt;
    return anchorFor(server, *anchor, userId);
}

std::optional<QJsonObject> anchorShareJson(SandboxServer &server, const QString &anchorId) {
    const std::optional<QJsonObject> anchor = storedAnchor(server, anchorId);
    if (!anchor)
        return std::nullopt;
    const QString nick = anchor->value(QLatin1String("nick_name")).toString();
    QJsonObject share{{"url", sandboxAddress(QStringLiteral("/share/anchor/") + anchorId)},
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
        setMember(server, userId, kCautions, id, on);
        QJsonObject env = Envelope::ok();
        env.insert(QStringLiteral("msg"),
                   on ? QStringLiteral("已开启开播提醒") : QStringLiteral("已关闭开播提醒"));
        reply.sendJson(env);
    });
    // Pages of kFollowPage of the caller's follows, in the order followed; "offset" is where the
    // next page starts, 0 after the last. An offset that is not a whole number from 0 is refused.
    http.route(
        QStringLiteral("/api/user/myfollow"), [&server](const SandboxRequest &req, SandboxReply reply) {
            QString userId;
            if (!checkCaller(server, req, reply, true, userId))
                return;
            const QJsonValue offsetValue = req.json().value(QStringLiteral("offset"));
            const double asked = offsetValue.isUndefined() ? 0 : offsetValue.toDouble(-1);
            if (asked < 0 || asked != double(qint64(asked))) {
                reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
                return;
            }
            const QStringList ids = memberList(server, userId, kFollows);
            const qsizetype from = qsizetype(std::min<double>(asked, double(ids.size())));
            const qsizetype to = std::min<qsizetype>(from + kFollowPage, ids.size());
            QJsonArray page;
            for (qsizetype i = from; i < to; ++i)
                if (const std::optional<QJsonObject> anchor = storedAnchor(server, ids.at(i)))
                    page.append(anchorFor(server, *anchor, userId));
            QJsonObject env = Envelope::ok(page);
            env.insert(QStringLiteral("offset"), to < ids.size() ? qint64(to) : 0);
            reply.sendJson(env);
        });
    // Test control: POST {"count": 0 to 1000} sets how many anchors the caller (the token's user,
    // else the sample user) follows: the sample user's 25 first, then made-up ones. Live notices
    // follow the sample pattern for the first 25 and are off for the rest.
    http.route(QStringLiteral("/sandbox/follows"), [&server](const SandboxRequest &req, SandboxReply reply) {
        const QJsonValue countValue = req.json().value(QStringLiteral("count"));
        const double count = countValue.toDouble(-1);
        if (!countValue.isDouble() || count < 0 || count > kMaxFollows || count != double(qint64(count))) {
            reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("count: 0 to 1000")));
            return;
        }
        SandboxSessions &sessions = SandboxSessions::of(server);
        const SandboxSessions::User *user = sessions.authenticatedUser(req);
        if (!user)
            user = sessions.userByMobile(SandboxSessions::kSampleMobile);
        const QStringList follows = sampleFollows(qint64(count));
        QStringList cautions;
        for (qsizetype i = 0; i < std::min<qsizetype>(follows.size(), 25); ++i)
            if (i % 3 != 2)
                cautions << follows.at(i);
        SandboxState &state = SandboxState::of(server);
        state.setUserValue(user->id, kFollows, jsonList(follows));
        state.setUserValue(user->id, kCautions, jsonList(cautions));
        reply.sendJson(Envelope::ok(QJsonObject{{"count", qint64(follows.size())}}));
    });
    http.route(QStringLiteral("/member/share/after"), [](const SandboxRequest &, SandboxReply reply) {
        reply.sendJson(Envelope::ok()); // the request log keeps what was shared
    });
}

QJsonObject roomForCaller(SandboxServer &server, QJsonObject room, const QString &userId) {
    const QString anchorId = room.value(QLatin1String("acc_id")).toString();
    // The anchor's own record holds the count that follows move; a room whose anchor has none
    // moves its own.
    const QJsonObject anchor = storedAnchor(server, anchorId).value_or(room);
    room.insert(QStringLiteral("follow_number"), QString::number(followers(server, anchor)));
    const bool followed = !userId.isEmpty() && memberList(server, userId, kFollows).contains(anchorId);
    room.insert(QStringLiteral("followed"), followed ? QStringLiteral("1") : QStringLiteral("0"));
    return room;
}

QStringList sandboxFollows(SandboxServer &server, const QString &userId) {
    return userId.isEmpty() ? QStringList() : memberList(server, userId, kFollows);
}
