#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>

// The push service client, registration side: started once at launch with its key, channel
// and mode. This platform has no remote-notification service, so the app never becomes
// registered for remote notifications and no device token arrives from the system; what
// the app hands over is kept for the connection that delivers notifications.
class PushClient {
public:
    struct Config {
        QString appKey; // never logged
        QString channel;
        bool production = true;
        int notificationTypes = 7; // badge 1, sound 2, alert 4
    };

    static PushClient &shared();

    // A second start keeps the first configuration.
    void start(const Config &config, const QVariantMap &launchOptions);
    bool isStarted() const { return m_started; }
    const Config &config() const { return m_config; }
    const QVariantMap &launchOptions() const { return m_launchOptions; }

    bool isRegisteredForRemoteNotifications() const { return !m_deviceToken.isEmpty(); }
    void registerDeviceToken(const QByteArray &token) { m_deviceToken = token; }
    QByteArray deviceToken() const { return m_deviceToken; }

    // The badge the push service keeps for this device.
    void setBadge(qint64 badge) { m_badge = badge; }
    qint64 badge() const { return m_badge; }

    // Ties pushes to a user; skipped (and answered with code -1) while not registered.
    using AliasCompletion = std::function<void(int resCode, const QString &alias)>;
    void setAlias(const QString &alias, AliasCompletion completion);
    QString alias() const { return m_alias; }

private:
    PushClient() = default;

    bool m_started = false;
    Config m_config;
    QVariantMap m_launchOptions;
    QByteArray m_deviceToken;
    qint64 m_badge = 0;
    QString m_alias;
};
