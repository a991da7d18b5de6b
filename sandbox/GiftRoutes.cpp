// Gifts and the watching reward of the stand-in service: each room's gift list
// (sandbox/data/gifts.json; the pictures are the stand-in's drawn ones under /static/gift/),
// sending a gift against the sender's balances, which the service holds, and the daily watching
// reward (sandbox/data/rewards.json), which credits coin. A sent gift reaches the room as a gift
// line (item 1001) from the chat relay, with the sender's public fields only.
//
// Test controls: POST "/sandbox/gift/balance" {user_id?, coin?, cash?} sets a user's balances
// (the sample user's by default); POST "/sandbox/gift/after" {path, kind "dropped" or "slow", ms?,
// count?} makes the next sends or claims take effect and then answer nothing or answer late
// (failing before the debit is the general "/sandbox/fault"); POST "/sandbox/reward/schedule"
// {schedule: [{wait, value}...]} replaces the day's schedule and POST "/sandbox/reward/reset"
// {user_id?} starts a user's day (everyone's without one) over.
#include "sandbox/ChatRelay.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include "sandbox/SandboxState.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace {

// Refusal codes of the two paying routes. A send gets 130001 when the balance is below the price
// and 130002 when the gift's price type is neither coin nor cash or its price is negative. A claim
// gets 131001 before the step's time and 131002 once no step is left.
constexpr int kBalanceShort = 130001;
constexpr int kNotGivable = 130002;
constexpr int kRewardNotYet = 131001;
constexpr int kRewardFinished = 131002;
// The send and claim paths also serve as keys: an after-effect is stored under one of them and
// looked up by exact comparison.
const QString kSendPath = QStringLiteral("/pay/payment/sendGift");
const QString kClaimPath = QStringLiteral("/live/room/gainWatchingReward");
// This and kLedgerKey hold the same text but are used in different places: this names a section of
// the state, the other a key among one user's values.
const QString kRewardSection = QStringLiteral("watching_reward"); // the schedule a test set
const QString kLedgerKey = QStringLiteral("watching_reward");     // per user: day, claimed, since

// What happens to the answer of a send or claim that took effect: nothing is sent, or it is
// sent late.
struct AfterEffect {
    // The path is kSendPath or kClaimPath. When dropped is set the delay is ignored, and count is
    // how many more answers on that path the effect covers.
    QString path;
    bool dropped = false;
    int delay_ms = 0;
    int count = 1;
};

// Keeps the pending after-effects and the unanswered replies of one server. It is made on first
// use and becomes a child of the server, which then owns and deletes it, so two servers never
// share a queue.
class GiftControls : public QObject {
public:
    // Found by name: the class has no meta-object of its own for findChild to tell it apart.
    static GiftControls &of(SandboxServer &server) {
        const QString name = QStringLiteral("zorv-sandbox-gift-controls");
        // The cast below relies on no other direct child of the server carrying this name.
        if (auto *existing = server.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return *static_cast<GiftControls *>(existing);
        auto *made = new GiftControls;
        made->setObjectName(name);
        made->setParent(&server);
        return *made;
    }
    // Uses up one count of the oldest effect for the path, so effects on one path apply in the
    // order they were added. With "slow" count 2 followed by "dropped" count 1, two answers come
    // late, the third is withheld and the fourth is normal.
    std::optional<AfterEffect> take(const QString &path) {
        for (qsizetype i = 0; i < m_after.size(); ++i) {
            if (m_after[i].path != path)
                continue;
            // Copied before the count drops, because the entry may be removed on the next line.
            const AfterEffect effect = m_after[i];
            if (--m_after[i].count <= 0)
                m_after.removeAt(i);
            return effect;
        }
        return std::nullopt;
    }
    void add(const AfterEffect &effect) { m_after.append(effect); }
    // Held answers of "dropped" effects; the oldest go when there are too many.
    void hold(SandboxReply reply) {
        // Keeping the reply object here, without sending on it, is what leaves the request
        // unanswered. When a 65th is added the first one is let go.
        m_held.push_back(std::move(reply));
        while (m_held.size() > 64)
            m_held.pop_front();
    }

private:
    QList<AfterEffect> m_after;
    std::deque<SandboxReply> m_held;
};

// Answers a send or claim that took effect, as the test controls ask.
void answerAfterEffect(SandboxServer &server, const QString &path, SandboxReply reply,
                       const QJsonObject &body) {
    // Called only once the debit or credit is done, so a refused send or claim does not use up an
    // effect's count.
    GiftControls &controls = GiftControls::of(server);
    const std::optional<AfterEffect> effect = controls.take(path);
    if (effect && effect->dropped) {
        controls.hold(std::move(reply));
        return;
    }
    // A "slow" effect with a delay of 0 or less falls through to the immediate answer, though its
    // count has been spent.
    if (effect && effect->delay_ms > 0) {
        // The controls object is the timer's context, so the callback is dropped if the server and
        // its controls are destroyed first. The body was built earlier, so a late answer shows the
        // balances as they stood when the send or claim took effect.
        QTimer::singleShot(effect->delay_ms, &controls, [reply, body]() mutable { reply.sendJson(body); });
        return;
    }
    reply.sendJson(body);
}

// Null means the refusal has already been sent, so the caller must return without answering again.
// Missing device headers and a missing session give the same error. Balance changes made through
// the returned pointer apply to the session's own user record.
SandboxSessions::User *authenticated(SandboxServer &server, const SandboxRequest &req, SandboxReply &reply) {
    SandboxSessions::User *user = SandboxSessions::of(server).authenticatedUser(req);
    if (!SandboxSessions::hasDeviceHeaders(req) || !user) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kSessionInvalid, QStringLiteral("登录已失效，请重新登录")));
        return nullptr;
    }
    return user;
}

const QJsonObject &giftData() {
    // Loaded once per process and shared by all servers in it, so a later change to the sample
    // data is not picked up.
    static const QJsonObject data = SandboxServer::sampleData(QStringLiteral("gifts")).toObject();
    return data;
}

// The room's gifts as stored (with their flash settings); rooms not listed get the default list.
QList<QJsonObject> giftsOfRoom(const QString &roomId) {
    const QJsonObject rooms = giftData().value(QLatin1String("rooms")).toObject();
    // The default list is used only when the room has no entry. A room listed with an empty array
    // has no gifts at all.
    const QJsonArray ids =
        rooms.contains(roomId) ? rooms.value(roomId).toArray() : rooms.value(QLatin1String("*")).toArray();
    QList<QJsonObject> out;
    // The result follows the order of the room's id list, not that of the gift table. An id
    // without a matching gift is skipped, and the comparison is between JSON values, so a number
    // does not match the same digits held as text.
    for (const QJsonValue &id : ids)
        for (const QJsonValue &gift : giftData().value(QLatin1String("gifts")).toArray())
            if (gift.toObject().value(QLatin1String("id")) == id)
                out.append(gift.toObject());
    return out;
}

// What the client sees of a gift: no flash settings, the picture as a full address.
QJsonObject publicGift(const QJsonObject &gift, const QString &baseUrl) {
    QJsonObject out;
    // Fields are copied by name, so a new field in the sample data stays hidden until it is added
    // here. One that the gift lacks is left out of the result, since inserting an undefined value
    // adds no key.
    for (const char *key : {"id", "name", "price", "price_type", "desc"})
        out.insert(QLatin1String(key), gift.value(QLatin1String(key)));
    out.insert(QStringLiteral("pic"), baseUrl + gift.value(QLatin1String("pic")).toString());
    return out;
}

QJsonObject publicSender(SandboxServer &server, const SandboxSessions::User &user) {
    // Built field by field instead of with userJson, which the sender's own answer uses, so that
    // coin and cash stay out of what the room receives.
    QJsonObject out{{"id", user.id.toLongLong()},
                    {"nick_name", user.nickName},
                    {"gender", user.gender},
                    {"age", user.age},
                    {"is_master", user.isMaster ? 1 : 0},
                    {"follow_number", QString::number(user.followNumber)}};
    // The line goes out over the chat relay, past the replies' port rewriting.
    if (!user.avatar.isEmpty())
        out.insert(QStringLiteral("avatar"),
                   QString::fromUtf8(server.http().rewriteAddresses(user.avatar.toUtf8())));
    if (!user.detail.isEmpty())
        out.insert(QStringLiteral("detail"), user.detail);
    return out;
}

// All checks come before the debit, so a refused send changes nothing. After it come the answer
// and then the room's gift line, which goes out even if the answer is withheld or delayed.
void sendGift(SandboxServer &server, const SandboxRequest &req, SandboxReply reply) {
    SandboxSessions::User *user = authenticated(server, req, reply);
    if (!user)
        return;
    const std::optional<QJsonObject> room = sampleRoom(req.param(QStringLiteral("room_id")));
    if (!room) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("房间不存在")));
        return;
    }
    std::optional<QJsonObject> gift;
    // Searching only this room's gifts refuses a gift that exists but belongs to another room. The
    // ids are compared as text, so id 7 matches "7" but not "07".
    for (const QJsonObject &candidate : giftsOfRoom(room->value(QLatin1String("jump_id")).toString()))
        if (QString::number(candidate.value(QLatin1String("id")).toInt()) ==
            req.param(QStringLiteral("gift_id")))
            gift = candidate;
    if (!gift) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("这个房间没有这个礼物")));
        return;
    }
    // The receiver must be the room's own acc_id, and one gift is sent per request: a count of "2"
    // is refused, not multiplied.
    if (req.param(QStringLiteral("to_user_id")) != room->value(QLatin1String("acc_id")).toString() ||
        req.param(QStringLiteral("count")) != QLatin1String("1")) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误")));
        return;
    }
    const QString priceType = gift->value(QLatin1String("price_type")).toString();
    const qint64 price = gift->value(QLatin1String("price")).toInteger();
    // Pointing at the chosen balance makes the check and the debit below use the same field.
    // Another price type leaves the pointer null, which the next test must catch before it is
    // read.
    qint64 *balance = priceType == QLatin1String("coin")   ? &user->coin
                      : priceType == QLatin1String("cash") ? &user->cash
                                                           : nullptr;
    if (!balance || price < 0) {
        reply.sendJson(Envelope::error(kNotGivable, QStringLiteral("这个礼物暂时不能赠送")));
        return;
    }
    // A balance equal to the price is enough: with 30 coin a gift of 30 leaves 0, while one of 31
    // is refused.
    if (*balance < price) {
        reply.sendJson(Envelope::error(kBalanceShort, QStringLiteral("余额不足")));
        return;
    }
    *balance -= price;
    // The user is turned into JSON after the debit, so the client gets the reduced balance. The
    // reply is moved away here and must not be used below. A send repeated after a withheld answer
    // is a new send and debits again.
    answerAfterEffect(server, kSendPath, std::move(reply),
                      Envelope::ok(QJsonObject{{"user", SandboxSessions::userJson(*user)}}));

    const qint64 animate = gift->value(QLatin1String("animate")).toInteger();
    // The flash settings travel beside the gift, because publicGift strips them from the gift
    // itself.
    const QJsonObject action{{"animate", animate},
                             {"animate_time_min", gift->value(QLatin1String("animate_time_min"))},
                             {"animate_time", 6000},
                             {"gift", publicGift(*gift, server.baseUrl())},
                             {"from_user", publicSender(server, *user)}};
    // Without a relay no gift line goes out, but the debit and the answer stand.
    if (ChatRelay *relay = ChatRelay::of(server))
        relay->sendGiftLine(room->value(QLatin1String("chatroom_id")).toString(),
                            user->nickName + QStringLiteral("送出了") +
                                gift->value(QLatin1String("name")).toString(),
                            action);
}

// The day's schedule: what a test set, else the sample data's.
QJsonArray rewardSchedule(SandboxServer &server) {
    const QJsonObject set = SandboxState::of(server).section(kRewardSection);
    // Testing for the key, not for content, lets a test set an empty schedule, which leaves
    // nothing to claim. The schedule is read anew on each call, so a change applies at once.
    if (set.contains(QLatin1String("schedule")))
        return set.value(QLatin1String("schedule")).toArray();
    return SandboxServer::sampleData(QStringLiteral("rewards"))
        .toObject()
        .value(QLatin1String("schedule"))
        .toArray();
}

// The user's ledger for today; a ledger of another day starts over.
QJsonObject rewardLedger(SandboxServer &server, const QString &userId) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QJsonObject ledger = SandboxState::of(server).userValue(userId, kLedgerKey).toObject();
    // A user with no ledger, or with an emptied one, has no day and lands here too. The fresh
    // ledger is not stored by this function, and its lack of "since" tells watchingRewardStatus
    // that the first wait has not begun.
    if (ledger.value(QLatin1String("day")).toString() != today)
        return QJsonObject{{"day", today}, {"claimed", 0}};
    return ledger;
}

// The claimed count doubles as the index of the next step. Enable says only that a step is left,
// not that its time has come; now is merely passed on as server_time for comparison with
// next_time. With since 1000 and a wait of 60, next_time is 1060.
QJsonObject rewardStatus(const QJsonArray &schedule, qint64 claimed, qint64 since, qint64 now) {
    // Also covers a schedule replaced by one shorter than the number of steps already claimed.
    if (claimed >= schedule.size())
        return QJsonObject{{"enable", false}, {"next_time", 0}, {"reward_value", 0}, {"server_time", now}};
    const QJsonObject step = schedule.at(claimed).toObject();
    return QJsonObject{{"enable", true},
                       {"next_time", since + step.value(QLatin1String("wait")).toInteger()},
                       {"reward_value", step.value(QLatin1String("value")).toInteger()},
                       {"server_time", now}};
}

void claimReward(SandboxServer &server, const SandboxRequest &req, SandboxReply reply) {
    SandboxSessions::User *user = authenticated(server, req, reply);
    if (!user)
        return;
    if (!sampleRoom(req.param(QStringLiteral("room_id")))) {
        reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("房间不存在")));
        return;
    }
    const qint64 now = server.nowSeconds();
    // This call must come before the ledger is read below: it stores today's ledger with a "since"
    // if there is none yet.
    const QJsonObject status = watchingRewardStatus(server, user->id);
    if (!status.value(QLatin1String("enable")).toBool()) {
        reply.sendJson(Envelope::error(kRewardFinished, QStringLiteral("今天的奖励已领完")));
        return;
    }
    // A claim at exactly next_time is accepted. If this claim was the first contact of the day,
    // the wait has only just started, so any wait above 0 is refused here but keeps running from
    // now.
    if (now < status.value(QLatin1String("next_time")).toInteger()) {
        reply.sendJson(Envelope::error(kRewardNotYet, QStringLiteral("还没到领取时间")));
        return;
    }
    // The value comes from the status taken before the count advances, so it is that of the step
    // being claimed.
    user->coin += status.value(QLatin1String("reward_value")).toInteger();
    QJsonObject ledger = rewardLedger(server, user->id);
    const qint64 claimed = ledger.value(QLatin1String("claimed")).toInteger() + 1;
    ledger.insert(QStringLiteral("claimed"), claimed);
    // The next wait runs from the moment of the claim, not from when the step became due. With
    // waits of 60 and 300 and a start at 1000, a claim at 1100 makes the next step due at 1400,
    // not 1360.
    ledger.insert(QStringLiteral("since"), now);
    SandboxState::of(server).setUserValue(user->id, kLedgerKey, ledger);
    // Credit and ledger are saved before answering, so repeating a claim whose answer was withheld
    // cannot pay the same step twice; it is judged against the next step. The status sent is that
    // next step, or enable false after the last one.
    answerAfterEffect(server, kClaimPath, std::move(reply),
                      Envelope::ok(QJsonObject{
                          {"watching_reward_status", rewardStatus(rewardSchedule(server), claimed, now, now)},
                          {"user", SandboxSessions::userJson(*user)}}));
}

void installGiftControls(SandboxServer &server) {
    SandboxHttp &http = server.http();
    http.route(QStringLiteral("/sandbox/gift/balance"), [&server](const SandboxRequest &req,
                                                                  SandboxReply reply) {
        SandboxSessions &sessions = SandboxSessions::of(server);
        const QString userId = req.param(QStringLiteral("user_id"));
        SandboxSessions::User *user = userId.isEmpty() ? sessions.userByMobile(SandboxSessions::kSampleMobile)
                                                       : sessions.userById(userId);
        if (!user)
            return reply.sendJson(
                Envelope::error(SandboxSessions::kUnknownUser, QStringLiteral("没有这个用户")));
        // Each balance is set only if its parameter is present, so a request with neither just
        // reports the current ones. Text that is not a number sets 0.
        if (req.hasParam(QStringLiteral("coin")))
            user->coin = req.param(QStringLiteral("coin")).toLongLong();
        if (req.hasParam(QStringLiteral("cash")))
            user->cash = req.param(QStringLiteral("cash")).toLongLong();
        reply.sendJson(Envelope::ok(QJsonObject{{"user", SandboxSessions::userJson(*user)}}));
    });
    http.route(QStringLiteral("/sandbox/gift/after"), [&server](const SandboxRequest &req,
                                                                SandboxReply reply) {
        AfterEffect effect;
        effect.path = req.param(QStringLiteral("path"));
        const QString kind = req.param(QStringLiteral("kind"));
        effect.dropped = kind == QLatin1String("dropped");
        effect.delay_ms = req.param(QStringLiteral("ms")).toInt();
        // An absent count means one answer, while a count that is not a number reads as 0 and is
        // refused below.
        effect.count = req.hasParam(QStringLiteral("count")) ? req.param(QStringLiteral("count")).toInt() : 1;
        if ((effect.path != kSendPath && effect.path != kClaimPath) ||
            (kind != QLatin1String("dropped") && kind != QLatin1String("slow")) || effect.count < 1)
            return reply.sendJson(Envelope::error(SandboxSessions::kBadParameters,
                                                  QStringLiteral("path: ") + kSendPath +
                                                      QStringLiteral(" or ") + kClaimPath +
                                                      QStringLiteral("; kind: dropped or slow")),
                                  400);
        // Effects are only ever appended here and leave the list when used up, so one that no send
        // or claim reaches stays pending for later requests.
        GiftControls::of(server).add(effect);
        reply.sendJson(Envelope::ok());
    });
    http.route(QStringLiteral("/sandbox/reward/schedule"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   // Only the array itself is checked. A step without a wait or a value reads as 0
                   // for it in rewardStatus.
                   const QJsonValue schedule = req.json().value(QLatin1String("schedule"));
                   if (!schedule.isArray())
                       return reply.sendJson(Envelope::error(SandboxSessions::kBadParameters,
                                                             QStringLiteral("schedule: [{wait, value}...]")),
                                             400);
                   // Ledgers are left as they are: a user who has claimed two steps goes on with
                   // the third of the new schedule. Starting from the first takes a reset as well.
                   SandboxState::of(server).setSection(kRewardSection, QJsonObject{{"schedule", schedule}});
                   reply.sendJson(Envelope::ok());
               });
    http.route(QStringLiteral("/sandbox/reward/reset"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   SandboxState &state = SandboxState::of(server);
                   const QString userId = req.param(QStringLiteral("user_id"));
                   QStringList users;
                   if (!userId.isEmpty())
                       users << userId;
                   else
                       for (const QJsonValue &user :
                            SandboxSessions::of(server).toJson().value(QLatin1String("users")).toArray())
                           users << user.toObject().value(QLatin1String("id")).toString();
                   // Users without a ledger are skipped. An empty object has no day, so
                   // rewardLedger starts over, and the first wait runs from the next time the
                   // status is asked for.
                   for (const QString &id : users)
                       if (state.user(id).contains(kLedgerKey))
                           state.setUserValue(id, kLedgerKey, QJsonObject());
                   reply.sendJson(Envelope::ok());
               });
}

} // namespace

// Asking for the status is not a pure read: for a known user it starts the day's first wait if
// that has not begun. For an empty id nothing is stored, so a visitor's next_time moves forward
// with each call.
QJsonObject watchingRewardStatus(SandboxServer &server, const QString &userId) {
    const QJsonArray schedule = rewardSchedule(server);
    const qint64 now = server.nowSeconds();
    if (userId.isEmpty()) // a visitor's day starts now
        return rewardStatus(schedule, 0, now, now);
    QJsonObject ledger = rewardLedger(server, userId);
    if (!ledger.contains(QLatin1String("since"))) {
        // The first wait of the day counts from the first room entered (or a claim before any).
        ledger.insert(QStringLiteral("since"), now);
        // Storing the whole ledger also fixes today's date and a claimed count of 0, replacing
        // what an earlier day left. Later calls then find "since" and keep the same next_time.
        SandboxState::of(server).setUserValue(userId, kLedgerKey, ledger);
    }
    return rewardStatus(schedule, ledger.value(QLatin1String("claimed")).toInteger(),
                        ledger.value(QLatin1String("since")).toInteger(), now);
}

void installGiftRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    // The list needs no session, unlike sending. It comes from the same giftsOfRoom that sendGift
    // searches, but may include gifts whose price type makes a send fail with 130002.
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
    // This path must stay equal to kSendPath, under which the after-effects of a send are
    // registered and looked up.
    http.route(QStringLiteral("/pay/payment/sendGift"),
               [&server](const SandboxRequest &req, SandboxReply reply) {
                   sendGift(server, req, std::move(reply));
               });
    http.route(kClaimPath, [&server](const SandboxRequest &req, SandboxReply reply) {
        claimReward(server, req, std::move(reply));
    });
    installGiftControls(server);
}
