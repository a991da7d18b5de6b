// Gifts of the stand-in service: each room's gift list (sandbox/data/gifts.json; the pictures
// are the stand-in's drawn ones under /static/gift/), and sending a gift against the sender's
// balances, which the service holds. A sent gift reaches the room as a gift line (item 1001)
// from the chat relay, with the sender's public fields only.
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QJsonArray>

namespace {

constexpr int kBalanceShort = 130001;
constexpr int kNotGivable = 130002;

const QJsonObject &giftData() {
    static const QJsonObject data = SandboxServer::sampleData(QStringLiteral("gifts")).toObject();
    return data;
}

// The room's gifts as stored (with their flash settings); rooms not listed get the default list.
QList<QJsonObject> giftsOfRoom(const QString &roomId) {
    const QJsonObject rooms = giftData().value(QLatin1String("rooms")).toObject();
    const QJsonArray ids =
        rooms.contains(roomId) ? rooms.value(roomId).toArray() : rooms.value(QLatin1String("*")).toArray();
    QList<QJsonObject> out;
    for (const QJsonValue &id : ids)
        for (const QJsonValue &gift : giftData().value(QLatin1String("gifts")).toArray())
            if (gift.toObject().value(QLatin1String("id")) == id)
                out.append(gift.toObject());
    return out;
}

// What the client sees of a gift: no flash settings, the picture as a full address.
QJsonObject publicGift(const QJsonObject &gift, const QString &baseUrl) {
    QJsonObject out;
    for (const char *key : {"id", "name", "price", "price_type", "desc"})
        out.insert(QLatin1String(key), gift.value(QLatin1String(key)));
    out.insert(QStringLiteral("pic"), baseUrl + gift.value(QLatin1String("pic")).toString());
    return out;
}

QJsonObject publicSender(const SandboxSessions::User &user) {
    QJsonObject out{{"id", user.id.toLongLong()},
                    {"nick_name", user.nickName},
                    {"gender", user.gender},
                    {"age", user.age},
                    {"is_master", user.isMaster ? 1 : 0},
                    {"follow_number", QString::number(user.followNumber)}};
    if (!user.avatar.isEmpty())
        out.insert(QStringLiteral("avatar"), user.avatar);
    if (!user.detail.isEmpty())
        out.insert(QStringLiteral("detail"), user.detail);
    return out;
}

void sendGift(SandboxServer &server, const SandboxRequest &req, SandboxReply reply) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    SandboxSessions::User *user = sessions.authenticatedUser(req);
    if (!SandboxSessions::hasDeviceHeaders(req) || !user) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kSessionInvalid, QStringLiteral("登录已失效，请重新登录")));
        return;
    }
    const std::optional<QJsonObject> room = sampleRoom(req.param(QStringLiteral("room_id")));
    if (!room) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("房间不存在")));
        return;
    }
    std::optional<QJsonObject> gift;
    for (const QJsonObject &candidate : giftsOfRoom(room->value(QLatin1String("jump_id")).toString()))
        if (QString::number(candidate.value(QLatin1String("id")).toInt()) ==
            req.param(QStringLiteral("gift_id")))
            gift = candidate;
    if (!gift) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("这个房间没有这个礼物")));
        return;
    }
    if (req.param(QStringLiteral("to_user_id")) != room->value(QLatin1String("acc_id")).toString() ||
        req.param(QStringLiteral("count")) != QLatin1String("1")) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
        return;
    }
    const QString priceType = gift->value(QLatin1String("price_type")).toString();
    const qint64 price = gift->value(QLatin1String("price")).toInteger();
    qint64 *balance = priceType == QLatin1String("coin")   ? &user->coin
                      : priceType == QLatin1String("cash") ? &user->cash
                                                           : nullptr;
    if (!balance || price < 0) {
        reply.sendJson(Envelope::error(kNotGivable, QStringLiteral("这个礼物暂时不能赠送")));
        return;
    }
    if (*balance < price) {
        reply.sendJson(Envelope::error(kBalanceShort, QStringLiteral("余额不足")));
        return;
    }
    *balance -= price;
    reply.sendJson(Envelope::ok(QJsonObject{{"user", SandboxSessions::userJson(*user)}}));

    const qint64 animate = gift->value(QLatin1String("animate")).toInteger();
    const QJsonObject action{{"animate", animate},
                             {"animate_time_min", gift->value(QLatin1String("animate_time_min"))},
                             {"animate_time", 6000},
                             {"gift", publicGift(*gift, server.baseUrl())},
                             {"from_user", publicSender(*user)}};
    if (ChatRelay *relay = ChatRelay::of(server))
        relay->sendGiftLine(room->value(QLatin1String("chatroom_id")).toString(),
                            user->nickName + QStringLiteral("送出了") +
                                gift->value(QLatin1String("name")).toString(),
                            action);
}

} // namespace

void installGiftRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    http.route(QStringLiteral("/pay/payment/gifts"), [&server](const SandboxRequest &req,
                                                               SandboxReply reply) {
        const std::optional<QJsonObject> room = sampleRoom(req.param(QStringLiteral("room_id")));
        if (!room) {
            reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("房间不存在")));
            return;
        }
        QJsonArray gifts;
        for (const QJsonObject &gift : giftsOfRoom(room->value(QLatin1String("jump_id")).toString()))
            gifts.append(publicGift(gift, server.baseUrl()));
        reply.sendJson(Envelope::ok(QJsonObject{{"gifts", gifts}}));
    });
    http.route(QStringLiteral("/pay/payment/sendGift"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   sendGift(server, req, std::move(reply));
               });
}
