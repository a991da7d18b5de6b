#include "sandbox/SandboxSessions.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

SandboxSessions &SandboxSessions::of(SandboxServer &server) {
    if (auto *existing = server.findChild<SandboxSessions *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new SandboxSessions(&server);
}

SandboxSessions::SandboxSessions(QObject *parent) : QObject(parent) {
    User sample;
    sample.mobile = kSampleMobile;
    sample.password = kSamplePassword;
    sample.nickName = QStringLiteral("小柚子");
    sample.gender = 2;
    sample.age = 22;
    sample.coin = 1200;
    sample.cash = 30;
    sample.golds = 5;
    sample.followNumber = 12;
    sample.detail = QStringLiteral("周末才上线");
    addUser(sample);
}

SandboxSessions::User *SandboxSessions::userById(const QString &id) {
    for (User &u : m_users)
        if (!id.isEmpty() && u.id == id)
            return &u;
    return nullptr;
}

SandboxSessions::User *SandboxSessions::userByMobile(const QString &mobile) {
    for (User &u : m_users)
        if (!mobile.isEmpty() && u.mobile == mobile)
            return &u;
    return nullptr;
}

SandboxSessions::User *SandboxSessions::userByOpenId(const QString &platform, const QString &openId) {
    for (User &u : m_users)
        if (!openId.isEmpty() && u.thirdPlatform == platform && u.openId == openId)
            return &u;
    return nullptr;
}

SandboxSessions::User &SandboxSessions::addUser(User user) {
    const qint64 id = m_nextUserId++;
    user.id = QString::number(id);
    user.roomId = QString::number(id + 50000);
    user.chatroomId = QStringLiteral("chat") + user.roomId;
    m_users.push_back(user);
    return m_users.back();
}

QString SandboxSessions::issueToken(const QString &userId) {
    // Unguessable enough for a loopback stand-in, and never the same twice.
    const QByteArray seed = userId.toUtf8() + QByteArray::number(++m_tokenCounter) +
                            QByteArray::number(QRandomGenerator::global()->generate64());
    const QString token =
        QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    m_tokens.insert(token, userId);
    return token;
}

void SandboxSessions::revokeTokens(const QString &userId) {
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it.value() == userId ? m_tokens.erase(it) : std::next(it);
}

bool SandboxSessions::hasDeviceHeaders(const SandboxRequest &request) {
    const QByteArray dev = request.header("dev_id");
    return !dev.isEmpty() && request.header("X-ZORV-DEV") == dev && !request.header("X-ZORV-V").isEmpty();
}

SandboxSessions::User *SandboxSessions::authenticatedUser(const SandboxRequest &request) {
    const QString token = QString::fromUtf8(request.header("token"));
    if (token.isEmpty() || request.header("X-ZORV-TOKEN") != request.header("token"))
        return nullptr;
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.cend() || it.value() != QString::fromUtf8(request.header("acc_id")))
        return nullptr;
    return userById(it.value());
}

void SandboxSessions::issueSmsCode(const QString &mobile, const QString &business) {
    m_smsCodes.insert(mobile + QLatin1Char('/') + business, kSmsCode);
}

bool SandboxSessions::checkSmsCode(const QString &mobile, const QString &business,
                                   const QString &code) const {
    const auto it = m_smsCodes.constFind(mobile + QLatin1Char('/') + business);
    return it != m_smsCodes.cend() && !code.isEmpty() && it.value() == code;
}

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

void SandboxSessions::setAvatar(User &user, const QByteArray &jpeg, const QString &baseUrl) {
    m_avatars.insert(user.id, jpeg);
    user.avatar = baseUrl + QStringLiteral("/static/upload/avatar/%1.jpg").arg(user.id);
}
