#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The account record the service keeps per platform after a login, under the fields of the
// service's own record. Absent dates are invalid.
struct SocialAccount {
    QString platformName;
    QString userName;
    QString usid; // the platform's user id
    QString iconURL;
    QString accessToken;
    QString accessSecret;
    QString profileURL;
    bool isFirstOauth = false;
    QString openId;
    QDateTime expirationDate;
    QDateTime refreshDate;
    QString refreshToken;
    QString unionId;
    QString appId;
    QStringList permissions;

    // Every field under its own name; dates as seconds since 1970, absent ones as null.
    QJsonObject toJson() const;
    static SocialAccount fromJson(const QJsonObject &object);
};

// The Weibo client's user record, as a login response carries it.
struct WeiboUser {
    QString name;
    QString avatarLargeUrl;
    QString gender; // "m", "f", or empty
};
Q_DECLARE_METATYPE(WeiboUser)

// What a login reports: 200 on success, else a code and the service's message. The platform's
// own profile comes as a QVariantMap (WeChat, QQ) or a WeiboUser.
struct SocialLoginResponse {
    int responseCode = 0;
    QString message;
    QVariant originalUserProfile;
};

// Where the service's apps live: which are installed, and how a login is authorised. Without one
// no app is installed.
class SocialBackend {
public:
    virtual ~SocialBackend() = default;
    enum class App { WeChat, Weibo, QQ };
    virtual bool isInstalled(App app) const = 0;
    // Answers once, later, on the main thread; the account only with response code 200.
    using AuthorizeCompletion =
        std::function<void(const SocialLoginResponse &response, const std::optional<SocialAccount> &account)>;
    virtual void authorize(const QString &platformName, QWidget *presenter,
                           AuthorizeCompletion completion) = 0;
    // Posts what a share carries ("text", "url", "title", "image" as a QPixmap, "image_url",
    // "qq_message_type") to the platform's app; answers its response code once, later, on the main
    // thread. Without an app to post to: kResponseNotAvailable.
    using PostCompletion = std::function<void(int responseCode)>;
    virtual void post(const QString &platformName, const QVariantMap &content, PostCompletion completion);
};

// The share and social-login service for WeChat, QQ and Weibo. Their client apps do not exist
// on this platform: with no backend the service records its registrations, answers "not
// installed" for every app, and answers every share or login with a "not available" error.
// A backend (the stand-in's, see SocialStandIn.h) plays the apps.
class ShareService {
public:
    using Platform = SocialBackend::App;
    struct Registration {
        QString appId;  // WeChat and QQ application id, Weibo application key
        QString secret; // WeChat and Weibo secret, QQ application key: never logged
        QString redirectUrl;
    };
    // The platform names the share sheet and the login panel speak.
    static inline const QString kWechatSession = QStringLiteral("wxsession");
    static inline const QString kWechatTimeline = QStringLiteral("wxtimeline");
    static inline const QString kQQ = QStringLiteral("qq");
    static inline const QString kQzone = QStringLiteral("qzone");
    static inline const QString kSina = QStringLiteral("sina");

    static constexpr int kResponseSuccess = 200;
    static constexpr int kResponseCancel = 2009;
    static constexpr int kResponseNotAvailable = 2008;
    static inline const QString kErrorDomain = QStringLiteral("ShareServiceError");
    static constexpr int kErrorNotAvailable = 1;
    static inline const QString kNotAvailableMessage = QStringLiteral("该平台在此设备上不可用");

    struct Error {
        QString domain;
        int code = 0;
        QString message;
    };
    using ShareCompletion = std::function<void(std::optional<Error>)>;
    using LoginCompletion = std::function<void(const SocialLoginResponse &response)>;

    static ShareService &shared();

    void setAppKey(const QString &appKey) { m_appKey = appKey; }
    QString appKey() const { return m_appKey; }
    void setPlatform(Platform platform, const Registration &registration);
    std::optional<Registration> registration(Platform platform) const;

    // Hands an address that was opened from outside to the service. It answers whether the
    // address was a reply to one of its own requests; no request of it is ever in flight here.
    bool handleOpenURL(const QUrl &url);
    QUrl lastOfferedUrl() const { return m_lastOfferedUrl; }

    void setSocialBackend(std::shared_ptr<SocialBackend> backend);
    bool isInstalled(Platform platform) const;
    // The app of a platform name ("wxsession" and "wxtimeline" are WeChat, "sina" Weibo, "qq"
    // and "qzone" QQ); none for any other name.
    static std::optional<Platform> appOf(const QString &platformName);

    // Posts through the platform's app; answers later on the main thread, with no error for
    // response code 200, else an error carrying the code ("not available" without the app).
    void shareToPlatform(const QString &platformName, const QVariantMap &content, ShareCompletion completion);
    // Logs in with the platform's app, over the presenter; answers later on the main thread.
    // On success the account is kept under the platform name (account()).
    void getUserInfoWithPlatform(const QString &platformName, QWidget *presenter, LoginCompletion completion);
    std::optional<SocialAccount> account(const QString &platformName) const;

private:
    ShareService() = default;
    static Error notAvailable();

    QString m_appKey;
    QMap<Platform, Registration> m_platforms;
    QMap<QString, SocialAccount> m_accounts;
    std::shared_ptr<SocialBackend> m_backend;
    QUrl m_lastOfferedUrl;
};
