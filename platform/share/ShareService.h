#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// The share and social-login service for WeChat, QQ and Weibo. Their client apps do not
// exist on this platform: the service records its registrations, answers "not installed"
// for every app, and answers every share or login with a "not available" error.
class ShareService {
public:
    enum class Platform { WeChat, Weibo, QQ };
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

    static inline const QString kErrorDomain = QStringLiteral("ShareServiceError");
    static constexpr int kErrorNotAvailable = 1;
    static inline const QString kNotAvailableMessage = QStringLiteral("该平台在此设备上不可用");

    struct Error {
        QString domain;
        int code = 0;
        QString message;
    };
    using ShareCompletion = std::function<void(std::optional<Error>)>;
    // On success the account dictionary of the platform; never on this platform.
    using LoginCompletion = std::function<void(const QVariantMap &account, std::optional<Error>)>;

    static ShareService &shared();

    void setAppKey(const QString &appKey) { m_appKey = appKey; }
    QString appKey() const { return m_appKey; }
    void setPlatform(Platform platform, const Registration &registration);
    std::optional<Registration> registration(Platform platform) const;

    // Hands an address that was opened from outside to the service. It answers whether the
    // address was a reply to one of its own requests; no request of it is ever in flight here.
    bool handleOpenURL(const QUrl &url);
    QUrl lastOfferedUrl() const { return m_lastOfferedUrl; }

    bool isInstalled(Platform platform) const;

    // Both answer later on the main thread, with the "not available" error.
    void shareToPlatform(const QString &platformName, const QVariantMap &content, ShareCompletion completion);
    void loginWithPlatform(const QString &platformName, LoginCompletion completion);

private:
    ShareService() = default;
    static Error notAvailable();

    QString m_appKey;
    QMap<Platform, Registration> m_platforms;
    QUrl m_lastOfferedUrl;
};
