#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class PushConnection;
class QJsonObject;

// The push service client: started once at launch with its key, channel and mode, it keeps
// a connection to the push service (PushConnection), which gives this device its token and
// delivers remote notifications and in-app custom messages. The token, the alias and the
// badge it is given go to the service.
class PushClient {
public:
    struct Config {
        QString appKey; // never logged
        QString channel;
        bool production = true;
        int notificationTypes = 7; // badge 1, sound 2, alert 4
    };

    // Posted on the default notification centre for every in-app custom message; the user
    // info holds "content" (text) and "extras" (a map).
    static inline const QString kNetworkDidReceiveMessageNotification =
        QStringLiteral("kPushNetworkDidReceiveMessageNotification");

    static PushClient &shared();

    // A second start keeps the first configuration.
    void start(const Config &config, const QVariantMap &launchOptions);
    bool isStarted() const { return m_started; }
    const Config &config() const { return m_config; }
    const QVariantMap &launchOptions() const { return m_launchOptions; }

    // Asks the service for a device token (on the connection, now or once it is up).
    void registerForRemoteNotificationTypes(int types);
    // Connects to the push service at url (ws://...); registration goes out on connecting.
    void connectToService(const QUrl &url);
    bool isConnected() const;
    PushConnection *connection() const { return m_connection; }

    // The service gave this device its token (the system's "did register" step).
    void setDidRegisterHandler(std::function<void(const QByteArray &token)> handler);
    // A remote notification arrived for this device.
    void setRemoteNotificationHandler(std::function<void(const QVariantMap &payload)> handler);

    bool isRegisteredForRemoteNotifications() const { return !m_deviceToken.isEmpty(); }
    void registerDeviceToken(const QByteArray &token);
    QByteArray deviceToken() const { return m_deviceToken; }

    // The badge the push service keeps for this device.
    void setBadge(qint64 badge);
    qint64 badge() const { return m_badge; }

    // Ties pushes to a user; skipped (and answered with code -1) while not registered. While
    // the connection is down the alias is kept, answered with -1, and sent on reconnecting.
    using AliasCompletion = std::function<void(int resCode, const QString &alias)>;
    void setAlias(const QString &alias, AliasCompletion completion);
    QString alias() const { return m_alias; }

    // Back to a fresh process's state (tests).
    void resetForTesting();

private:
    PushClient() = default;
    QJsonObject registration() const;
    void handleFrame(const QJsonObject &frame);

    bool m_started = false;
    Config m_config;
    QVariantMap m_launchOptions;
    int m_requestedTypes = 0;
    QByteArray m_deviceToken;
    qint64 m_badge = 0;
    QString m_alias;
    PushConnection *m_connection = nullptr;
    std::function<void(const QByteArray &)> m_didRegister;
    std::function<void(const QVariantMap &)> m_onNotification;
    QHash<qint64, AliasCompletion> m_aliasCompletions;
    qint64 m_aliasSeq = 0;
};
