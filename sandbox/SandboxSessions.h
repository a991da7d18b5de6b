#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

class SandboxServer;
struct SandboxRequest;

// The stand-in service's users, login tokens, SMS codes and reports, in memory. Routes of
// any area use it to check the identifying headers a client must send.
class SandboxSessions : public QObject {
    Q_OBJECT
public:
    // Codes the service answers with.
    static constexpr int kBadParameters = 100001;
    static constexpr int kMissingDevice = 100002;
    static constexpr int kWrongPassword = 110001;
    static constexpr int kMobileTaken = 110002;
    static constexpr int kWrongSmsCode = 110003;
    static constexpr int kUnknownUser = 110004;
    static constexpr int kSessionInvalid = 110010;
    static constexpr int kNewSocialAccount = 110020; // an outside account no user has: sign up first
    static constexpr int kSocialTaken = 110021;      // bound to another user already
    // Every SMS code the stand-in "sends".
    static inline const QString kSmsCode = QStringLiteral("2468"); // the forms take four digits

    struct User {
        QString id;
        QString mobile;
        QString passwordSalt; // the password is kept only as a salted PBKDF2 digest
        QString passwordDigest;
        QString nickName;
        QString avatar;
        QString detail;
        qint64 gender = 0;
        qint64 age = 0;
        qint64 golds = 0;
        qint64 coin = 0;
        qint64 cash = 0;
        quint64 followNumber = 0;
        bool isMaster = false;
        QString roomId;
        QString chatroomId;
        QString notice;
        QString thirdPlatform; // the account it was made with, for social accounts: "wx", "qq", "wb"
        QString openId;
        // Every bound outside account: platform code -> open id and the account's name.
        struct Social {
            QString openId;
            QString name;
        };
        QMap<QString, Social> social;
    };
    struct Report {
        QString accId; // null when sent logged out
        QJsonObject params;
    };

    // The registry of a server, made on first use.
    static SandboxSessions &of(SandboxServer &server);

    explicit SandboxSessions(QObject *parent = nullptr);

    // The sample user every fresh service has: mobile 13800000000, password "zorv1234".
    static inline const QString kSampleMobile = QStringLiteral("13800000000");
    static inline const QString kSamplePassword = QStringLiteral("zorv1234");
    // A second sample user who signed up with WeChat only: no phone, no password.
    static inline const QString kSampleWechatOpenId = QStringLiteral("oZorvWx0001");
    // A third sample user, the account of the sample anchor 20005 who broadcasts in room 10005
    // (mobile 13900000000, the same password), so that an anchor can open their own page.
    static inline const QString kSampleAnchorMobile = QStringLiteral("13900000000");
    static inline const QString kSampleAnchorId = QStringLiteral("20005");

    User *userById(const QString &id);
    User *userByMobile(const QString &mobile);
    User *userByOpenId(const QString &platform, const QString &openId);
    User &addUser(User user); // gives it a room, and an id unless it has one

    void setPassword(User &user, const QString &password);
    static bool passwordMatches(const User &user, const QString &password);

    // A login token; a user keeps the newest few (one per device), older ones lapse.
    QString issueToken(const QString &userId);
    void revokeTokens(const QString &userId);
    // After a password change, as services do: every session of the user ends but the one the
    // request came with, when it is the user's own (the session that made the change goes on).
    void revokeOtherTokens(const User &user, const SandboxRequest &request);
    static constexpr int kMaxTokensPerUser = 16;

    // The device headers ("dev_id", "X-ZORV-DEV", "X-ZORV-V") every request must carry.
    static bool hasDeviceHeaders(const SandboxRequest &request);
    // The user whose valid token ("token" = "X-ZORV-TOKEN") and id ("acc_id") the request
    // carries; nothing when either is missing, unknown or they do not belong together.
    User *authenticatedUser(const SandboxRequest &request);
    // The checks of a call any visitor may make: a POST with the device headers, and a valid
    // session when a token is sent. Gives the envelope to refuse with, or nothing and the sender
    // (null when logged out) in `user`.
    std::optional<QJsonObject> refuseVisitorCall(const SandboxRequest &request, User *&user);

    void issueSmsCode(const QString &mobile, const QString &business);
    bool checkSmsCode(const QString &mobile, const QString &business, const QString &code) const;
    // The code last "sent" to a number for a business; null when none (a test control reads it).
    QString smsCode(const QString &mobile, const QString &business) const;

    void addReport(const Report &report) { m_reports.append(report); }
    const QList<Report> &reports() const { return m_reports; }

    // {"user": ..., "token": {"id"}, "room": ...}; without a token, no "token" member.
    static QJsonObject userJson(const User &user);
    static QJsonObject roomJson(const User &user);
    QJsonObject userAllJson(const User &user, const QString &token) const;

    // Avatars uploaded with sign-up and profile updates, served under /static/upload/avatar/.
    void setAvatar(User &user, const QByteArray &jpeg);
    QByteArray avatarBytes(const QString &userId) const { return m_avatars.value(userId); }

    // What outlives a restart: users, avatars and login tokens (as digests), never SMS codes.
    QJsonObject toJson() const;
    void restore(const QJsonObject &saved);

private:
    void addSampleAnchor();

    struct Token {
        QString userId;
        quint64 serial = 0; // issue order
    };

    std::deque<User> m_users;             // stable addresses: routes keep pointers while adding users
    QHash<QString, Token> m_tokens;       // SHA-256 of the token -> its user
    QHash<QString, QString> m_smsCodes;   // mobile + business -> code
    QHash<QString, QByteArray> m_avatars; // user id -> JPEG
    QList<Report> m_reports;
    qint64 m_nextUserId = 30001;
    quint64 m_tokenCounter = 0;
};
