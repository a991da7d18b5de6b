/*
 * Holds the accounts, login tokens, SMS codes and avatar pictures, and works out who sent a
 * request. issueToken() returns a token in plain text while the table keeps its digest, so
 * authenticatedUser() digests the presented token again to find its owner and then the account.
 * The constructor fills in sample accounts; restore() replaces them with saved ones, in the shape
 * toJson() writes. SMS codes are not part of that and end with the process. Pointers from the user
 * lookups lead into m_users, so restore(), which clears that list, leaves earlier ones dangling.
 */
#include "sandbox/SandboxSessions.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

QString tokenDigest(const QString &token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Yields 64 hex characters from 32 bytes. Saved digests depend on the hash, the 10000 rounds and
// the length, so changing one of them makes the stored passwords fail to match.
QString passwordDigest(const QString &password, const QString &salt) {
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(
                                   QCryptographicHash::Sha256, password.toUtf8(), salt.toLatin1(), 10000, 32)
                                   .toHex());
}

// The members of a user record that outlive a restart, by name.
struct TextField {
    const char *name;
    QString SandboxSessions::User::*member;
};
struct NumberField {
    const char *name;
    qint64 SandboxSessions::User::*member;
};
using User = SandboxSessions::User;
// Both toJson() and restore() walk these tables, so a new row is saved and loaded at once. The
// names are keys in the state file: after a rename the old value is no longer found and the member
// loads empty.
constexpr TextField kTextFields[] = {
    {"id", &User::id},
    {"mobile", &User::mobile},
    {"password_salt", &User::passwordSalt},
    {"password_digest", &User::passwordDigest},
    {"nick_name", &User::nickName},
    {"avatar", &User::avatar},
    {"detail", &User::detail},
    {"room_id", &User::roomId},
    {"chatroom_id", &User::chatroomId},
    {"notice", &User::notice},
    {"third_platform", &User::thirdPlatform},
    {"open_id", &User::openId},
};
constexpr NumberField kNumberFields[] = {
    {"gender", &User::gender}, {"age", &User::age},   {"golds", &User::golds},
    {"coin", &User::coin},     {"cash", &User::cash},
};

} // namespace

// The first call creates the sessions as a child of the server, which owns them; later calls find
// that child.
SandboxSessions &SandboxSessions::of(SandboxServer &server) {
    if (auto *existing = server.findChild<SandboxSessions *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new SandboxSessions(&server);
}

SandboxSessions::SandboxSessions(QObject *parent) : QObject(parent) {
    User sample;
    sample.mobile = kSampleMobile;
    setPassword(sample, kSamplePassword);
    sample.nickName = QStringLiteral("小柚子");
    sample.gender = 2;
    sample.age = 22;
    sample.coin = 1200;
    sample.cash = 30;
    sample.golds = 5;
    sample.followNumber = 12;
    sample.detail = QStringLiteral("周末才上线");
    addUser(sample);

    // With no password set, this account's digest is empty and passwordMatches() refuses it; a
    // login finds it through userByOpenId().
    User wechat;
    wechat.nickName = QStringLiteral("小鱼");
    wechat.gender = 1;
    wechat.thirdPlatform = QStringLiteral("wx");
    wechat.openId = kSampleWechatOpenId;
    wechat.social.insert(QStringLiteral("wx"), {kSampleWechatOpenId, QStringLiteral("小鱼")});
    addUser(wechat);
    addSampleAnchor();
}

void SandboxSessions::addSampleAnchor() {
    // The account of one of the sample anchors (sandbox/data/anchors.json), so that the anchor's
    // page, room, search row and own "me" tab all tell of the same person.
    QJsonObject record;
    // When no record has the id, `record` stays empty and the account gets blank texts and zero
    // numbers.
    for (const QJsonValue &a : SandboxServer::sampleData(QStringLiteral("anchors")).toArray())
        if (a.toObject().value(QLatin1String("acc_id")).toString() == kSampleAnchorId)
            record = a.toObject();
    User anchor;
    anchor.id = kSampleAnchorId;
    anchor.mobile = kSampleAnchorMobile;
    setPassword(anchor, kSamplePassword);
    anchor.nickName = record.value(QLatin1String("nick_name")).toString();
    anchor.avatar = record.value(QLatin1String("avatar")).toString();
    anchor.detail = record.value(QLatin1String("detail")).toString();
    anchor.gender = record.value(QLatin1String("gender")).toInteger();
    anchor.age = record.value(QLatin1String("age")).toInteger();
    anchor.followNumber = record.value(QLatin1String("follow_number")).toString().toULongLong();
    anchor.isMaster = true;
    // addUser() derives the rooms from the id, so the data's own room is set afterwards, on the
    // stored copy it returns.
    User &added = addUser(anchor);
    added.roomId = record.value(QLatin1String("room_id")).toString();
    added.chatroomId = QStringLiteral("chat") + added.roomId;
}

SandboxSessions::User *SandboxSessions::userById(const QString &id) {
    for (User &u : m_users)
        if (!id.isEmpty() && u.id == id)
            return &u;
    return nullptr;
}

SandboxSessions::User *SandboxSessions::userByMobile(const QString &mobile) {
    // Accounts without a number hold an empty one, so an empty argument would otherwise find the
    // first of them.
    for (User &u : m_users)
        if (!mobile.isEmpty() && u.mobile == mobile)
            return &u;
    return nullptr;
}

SandboxSessions::User *SandboxSessions::userByOpenId(const QString &platform, const QString &openId) {
    for (User &u : m_users)
        if (!openId.isEmpty() && ((u.thirdPlatform == platform && u.openId == openId) ||
                                  (u.social.contains(platform) && u.social.value(platform).openId == openId)))
            return &u;
    return nullptr;
}

// A given id is kept, and an empty one takes the next number. The room is derived anew either way:
// id 10001 gives room 60001 and chatroom "chat60001", replacing what `user` held. restore()
// therefore adds its records to m_users directly, which keeps their saved rooms.
SandboxSessions::User &SandboxSessions::addUser(User user) {
    if (user.id.isEmpty())
        user.id = QString::number(m_nextUserId++);
    user.roomId = QString::number(user.id.toLongLong() + 50000);
    user.chatroomId = QStringLiteral("chat") + user.roomId;
    m_users.push_back(user);
    return m_users.back();
}

// A new salt is drawn each time, so two accounts with the same password get different digests. The
// digest must come second because it reads the salt just stored.
void SandboxSessions::setPassword(User &user, const QString &password) {
    user.passwordSalt = QString::number(QRandomGenerator::system()->generate64(), 16);
    user.passwordDigest = passwordDigest(password, user.passwordSalt);
}

bool SandboxSessions::passwordMatches(const User &user, const QString &password) {
    return !user.passwordDigest.isEmpty() &&
           passwordDigest(password, user.passwordSalt) == user.passwordDigest;
}

QString SandboxSessions::issueToken(const QString &userId) {
    // Unguessable enough for a loopback stand-in, and never the same twice.
    const QByteArray seed = userId.toUtf8() + QByteArray::number(++m_tokenCounter) +
                            QByteArray::number(QRandomGenerator::system()->generate64());
    const QString token =
        QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    // The table's order says nothing about age, so all of it is scanned for the user's lowest
    // serial. The count is taken before the insert: at the limit one token leaves and one joins,
    // and the number held stays the same.
    int held = 0;
    auto oldest = m_tokens.end();
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it) {
        if (it->userId != userId)
            continue;
        ++held;
        if (oldest == m_tokens.end() || it->serial < oldest->serial)
            oldest = it;
    }
    if (held >= kMaxTokensPerUser)
        m_tokens.erase(oldest);
    m_tokens.insert(tokenDigest(token), Token{userId, m_tokenCounter});
    return token;
}

void SandboxSessions::revokeTokens(const QString &userId) {
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->userId == userId ? m_tokens.erase(it) : std::next(it);
}

void SandboxSessions::revokeOtherTokens(const User &user, const SandboxRequest &request) {
    const User *caller = authenticatedUser(request);
    // With no valid caller, or one who is another user, `kept` stays empty, equals no digest, and
    // all of the user's tokens go.
    const QString kept =
        caller && caller->id == user.id ? tokenDigest(QString::fromUtf8(request.header("token"))) : QString();
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->userId == user.id && it.key() != kept ? m_tokens.erase(it) : std::next(it);
}

// The device id must arrive in two headers with the same value, while X-ZORV-V may hold any value
// but an empty one.
bool SandboxSessions::hasDeviceHeaders(const SandboxRequest &request) {
    const QByteArray dev = request.header("dev_id");
    return !dev.isEmpty() && request.header("X-ZORV-DEV") == dev && !request.header("X-ZORV-V").isEmpty();
}

// There are three outcomes: an error to send back; no error and a null `user` for a visitor who
// sent no token; no error and the account for a valid login. A token that fails is refused rather
// than treated as a visit, so the client learns that it must log in again.
std::optional<QJsonObject> SandboxSessions::refuseVisitorCall(const SandboxRequest &request, User *&user) {
    user = nullptr;
    if (request.method != "POST" || !hasDeviceHeaders(request))
        return Envelope::error(kMissingDevice, QStringLiteral("缺少设备信息"));
    user = authenticatedUser(request);
    if (!request.header("token").isEmpty() && !user)
        return Envelope::error(kSessionInvalid, QStringLiteral("登录已失效，请重新登录"));
    return std::nullopt;
}

SandboxSessions::User *SandboxSessions::authenticatedUser(const SandboxRequest &request) {
    const QString token = QString::fromUtf8(request.header("token"));
    if (token.isEmpty() || request.header("X-ZORV-TOKEN") != request.header("token"))
        return nullptr;
    const auto it = m_tokens.constFind(tokenDigest(token));
    // A token counts only together with the account id it was issued for. The lookup below can
    // still give null when that account is gone from the list.
    if (it == m_tokens.cend() || it->userId != QString::fromUtf8(request.header("acc_id")))
        return nullptr;
    return userById(it->userId);
}

// A code is filed under number and business together, so it fails checkSmsCode() for another
// business unless one was issued there too.
void SandboxSessions::issueSmsCode(const QString &mobile, const QString &business) {
    m_smsCodes.insert(mobile + QLatin1Char('/') + business, kSmsCode);
}

bool SandboxSessions::checkSmsCode(const QString &mobile, const QString &business,
                                   const QString &code) const {
    const auto it = m_smsCodes.constFind(mobile + QLatin1Char('/') + business);
    return it != m_smsCodes.cend() && !code.isEmpty() && it.value() == code;
}

QString SandboxSessions::smsCode(const QString &mobile, const QString &business) const {
    return m_smsCodes.value(mobile + QLatin1Char('/') + business);
}

// Empty avatar, detail and mobile are left out rather than sent as empty texts. The password
// digest and the open ids are not part of the reply.
QJsonObject SandboxSessions::userJson(const User &u) {
    QJsonObject o{{"id", u.id},     {"nick_name", u.nickName}, {"gender", u.gender},
                  {"age", u.age},   {"golds", u.golds},        {"coin", u.coin},
                  {"cash", u.cash}, {"is_master", u.isMaster}, {"follow_number", qint64(u.followNumber)}};
    if (!u.avatar.isEmpty())
        o.insert("avatar", u.avatar);
    if (!u.detail.isEmpty())
        o.insert("detail", u.detail);
    if (!u.mobile.isEmpty())
        o.insert("mobile", u.mobile);
    return o;
}

QJsonObject SandboxSessions::roomJson(const User &u) {
    return {{"id", u.roomId}, {"chatroom_id", u.chatroomId}, {"notice", u.notice}};
}

QJsonObject SandboxSessions::userAllJson(const User &user, const QString &token) const {
    QJsonObject o{{"user", userJson(user)}, {"room", roomJson(user)}};
    if (!token.isEmpty())
        o.insert("token", QJsonObject{{"id", token}});
    return o;
}

void SandboxSessions::setAvatar(User &user, const QByteArray &jpeg) {
    m_avatars.insert(user.id, jpeg);
    // Without a port: a restart may take another; what the service hands out (replies, chat
    // lines) names the port it listens on then.
    user.avatar = QStringLiteral("http://127.0.0.1/static/upload/avatar/%1.jpg").arg(user.id);
}

QJsonObject SandboxSessions::toJson() const {
    QJsonArray users;
    for (const User &u : m_users) {
        QJsonObject social;
        for (auto it = u.social.cbegin(); it != u.social.cend(); ++it)
            social.insert(it.key(), QJsonObject{{"openid", it->openId}, {"name", it->name}});
        QJsonObject o{
            {"follow_number", qint64(u.followNumber)}, {"is_master", u.isMaster}, {"social", social}};
        for (const TextField &f : kTextFields)
            o.insert(QLatin1String(f.name), u.*f.member);
        for (const NumberField &f : kNumberFields)
            o.insert(QLatin1String(f.name), u.*f.member);
        users.append(o);
    }
    QJsonObject tokens;
    // Each token is saved as its digest with [user id, serial]; restore() reads the two by
    // position.
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it)
        tokens.insert(it.key(), QJsonArray{it->userId, qint64(it->serial)});
    QJsonObject avatars;
    for (auto it = m_avatars.cbegin(); it != m_avatars.cend(); ++it)
        avatars.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    return {{"users", users},
            {"tokens", tokens},
            {"avatars", avatars},
            {"next_user_id", m_nextUserId},
            {"token_counter", qint64(m_tokenCounter)}};
}

void SandboxSessions::restore(const QJsonObject &saved) {
    const QJsonArray users = saved.value("users").toArray();
    if (users.isEmpty())
        return; // nothing saved yet: keep the sample user
    m_users.clear();
    for (const QJsonValue &v : users) {
        const QJsonObject o = v.toObject();
        User u;
        for (const TextField &f : kTextFields)
            u.*f.member = o.value(QLatin1String(f.name)).toString();
        for (const NumberField &f : kNumberFields)
            u.*f.member = o.value(QLatin1String(f.name)).toInteger();
        u.followNumber = quint64(o.value("follow_number").toInteger());
        u.isMaster = o.value("is_master").toBool();
        const QJsonObject social = o.value("social").toObject();
        for (auto it = social.constBegin(); it != social.constEnd(); ++it)
            u.social.insert(it.key(), {it->toObject().value("openid").toString(),
                                       it->toObject().value("name").toString()});
        // A record that names its platform only in the two single fields gets the matching
        // `social` entry, with the nickname as its name.
        if (!u.thirdPlatform.isEmpty() && !u.social.contains(u.thirdPlatform))
            u.social.insert(u.thirdPlatform, {u.openId, u.nickName});
        if (!u.id.isEmpty())
            m_users.push_back(u);
    }
    m_nextUserId = std::max(m_nextUserId, saved.value("next_user_id").toInteger());
    // A state file from before the sample anchor, or from when the anchor had an account of its
    // own apart from the sample anchors: the account is the sample anchor's again (a new login).
    if (const User *anchor = userByMobile(kSampleAnchorMobile); !anchor || anchor->id != kSampleAnchorId) {
        // Both tests are needed: addSampleAnchor() appends without looking for duplicates, so a
        // leftover with either the number or the id could be found in its place.
        std::erase_if(m_users, [](const User &u) {
            return u.mobile == kSampleAnchorMobile || u.id == kSampleAnchorId;
        });
        addSampleAnchor();
    }
    m_tokens.clear();
    const QJsonObject tokens = saved.value("tokens").toObject();
    for (auto it = tokens.constBegin(); it != tokens.constEnd(); ++it) {
        const QJsonArray t = it.value().toArray();
        // A malformed entry gives an empty owner and serial 0; authenticatedUser() then accepts
        // nobody, as userById() finds no account for an empty id.
        m_tokens.insert(it.key(), Token{t.at(0).toString(), quint64(t.at(1).toInteger())});
    }
    m_avatars.clear();
    const QJsonObject avatars = saved.value("avatars").toObject();
    for (auto it = avatars.constBegin(); it != avatars.constEnd(); ++it)
        m_avatars.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    // The counters never step back: with 12 here and 9 saved, 12 stays, so an id already given out
    // is not given again.
    m_nextUserId = std::max(m_nextUserId, saved.value("next_user_id").toInteger());
    // New serials stay above the restored ones, so issueToken() still drops the user's oldest
    // login after a restart.
    m_tokenCounter = std::max(m_tokenCounter, quint64(saved.value("token_counter").toInteger()));
}
