/*
 * Keeps this device's push state (requested types, token, alias, badge), sends it to the service
 * as JSON frames, and turns the service's frames into handler calls or posted notifications.
 * connectToService() makes one connection object and gives it registration() as its hello, so
 * every connect sends the state as it stands at that moment; a setter called while disconnected
 * therefore only has to store its value. Incoming frames all pass through handleFrame(). A token
 * from the service does not by itself make the client registered: registerDeviceToken() has to be
 * called before setAlias() will send anything.
 */
#include "platform/push/PushClient.h"

#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformLogging.h"
#include "platform/push/PushConnection.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {
// The token the service gave this device, kept so that a restart keeps the same token.
const QString kStoredTokenKey = QStringLiteral("zorv_push_service_token");
constexpr qsizetype kMaxPendingAliasCalls = 16;
} // namespace

PushClient &PushClient::shared() {
    static PushClient client;
    return client;
}

// Only records the values; no connection is opened here. registration() reads m_config when a link
// comes up, so this has to run before connectToService() for the app key to be in the frame.
void PushClient::start(const Config &config, const QVariantMap &launchOptions) {
    if (m_started)
        return;
    m_config = config;
    m_launchOptions = launchOptions;
    m_started = true;
}

void PushClient::registerForRemoteNotificationTypes(int types) {
    m_requestedTypes = types;
    if (isConnected())
        m_connection->send(registration());
}

void PushClient::connectToService(const QUrl &url) {
    if (!m_connection) {
        // Owned by the application object so it goes before the event system does.
        m_connection = new PushConnection(QCoreApplication::instance());
        // Connected only when the object is made, so calling connectToService() again does not
        // handle each frame twice. The connection serves as its own context object because
        // PushClient is no QObject.
        QObject::connect(m_connection, &PushConnection::frameReceived, m_connection,
                         [this](const QJsonObject &frame) { handleFrame(frame); });
    }
    m_connection->open(url, [this] { return registration(); });
}

bool PushClient::isConnected() const {
    return m_connection && m_connection->isConnected();
}

void PushClient::setDidRegisterHandler(std::function<void(const QByteArray &)> handler) {
    m_didRegister = std::move(handler);
}

void PushClient::setRemoteNotificationHandler(std::function<void(const QVariantMap &)> handler) {
    m_onNotification = std::move(handler);
}

QJsonObject PushClient::registration() const {
    QJsonObject o{{"type", "register"},          {"app_key", m_config.appKey},
                  {"channel", m_config.channel}, {"production", m_config.production},
                  {"types", m_requestedTypes},   {"badge", m_badge}};
    const QString stored = DefaultsStore::standard().stringValue(kStoredTokenKey);
    if (!stored.isEmpty())
        o.insert("device_token", stored);
    // A null alias, as before any setAlias(), stays out of the frame; an empty one that is not
    // null goes in.
    if (!m_alias.isNull())
        o.insert("alias", m_alias);
    return o;
}

void PushClient::registerDeviceToken(const QByteArray &token) {
    m_deviceToken = token;
}

void PushClient::setBadge(qint64 badge) {
    m_badge = badge;
    if (isConnected())
        m_connection->send({{"type", "badge"}, {"badge", badge}});
}

void PushClient::setAlias(const QString &alias, AliasCompletion completion) {
    if (!isRegisteredForRemoteNotifications()) {
        if (completion)
            completion(-1, alias);
        return;
    }
    m_alias = alias;
    // m_alias is already set here, so the next hello carries it; -1 tells the caller that it has
    // not gone out yet.
    if (!isConnected()) {
        if (completion)
            completion(-1, alias);
        return;
    }
    // Numbers start at 1, so an answer without a seq, which reads as 0, matches no completion.
    const qint64 seq = ++m_aliasSeq;
    if (completion) {
        // Answers that never come (a lost connection) must not pile up.
        if (m_aliasCompletions.size() >= kMaxPendingAliasCalls)
            m_aliasCompletions.remove(m_aliasCompletions.keys().first());
        m_aliasCompletions.insert(seq, std::move(completion));
    }
    m_connection->send({{"type", "alias"}, {"seq", seq}, {"alias", alias}});
}

void PushClient::handleFrame(const QJsonObject &frame) {
    const QString type = frame.value("type").toString();
    if (type == QLatin1String("registered")) {
        const QString token = frame.value("device_token").toString();
        if (token.isEmpty())
            return;
        DefaultsStore &store = DefaultsStore::standard();
        // The service answers every registration, so the store is written only when the token
        // changed. The handler below runs each time all the same.
        if (store.stringValue(kStoredTokenKey) != token) {
            store.setValue(kStoredTokenKey, token);
            store.sync();
        }
        if (m_didRegister)
            m_didRegister(token.toLatin1());
    } else if (type == QLatin1String("alias")) {
        // take() removes the entry, so a completion runs at most once; an unknown seq yields an
        // empty function and nothing is called.
        if (AliasCompletion done = m_aliasCompletions.take(frame.value("seq").toInteger()))
            done(frame.value("rescode").toInt(), frame.value("alias").toString());
    } else if (type == QLatin1String("notification")) {
        const QJsonValue payload = frame.value("payload");
        if (payload.isObject() && m_onNotification)
            m_onNotification(payload.toObject().toVariantMap());
    } else if (type == QLatin1String("message")) {
        QVariantMap info{{"content", frame.value("content").toString()}};
        const QJsonValue extras = frame.value("extras");
        if (extras.isObject())
            info.insert("extras", extras.toObject().toVariantMap());
        NotificationCenter::defaultCenter().post(kNetworkDidReceiveMessageNotification, nullptr, info);
    } else if (type == QLatin1String("error")) {
        qCWarning(lcPlatform, "push service: %s", qPrintable(frame.value("message").toString()));
    }
}

void PushClient::resetForTesting() {
    // The connection object stays, with its frame handler attached, for the next
    // connectToService(). m_aliasSeq also keeps counting, so a late answer to an old number cannot
    // reach a new completion.
    if (m_connection)
        m_connection->close();
    m_started = false;
    m_config = {};
    m_launchOptions = {};
    m_requestedTypes = 0;
    m_deviceToken.clear();
    m_badge = 0;
    m_alias = QString();
    m_didRegister = nullptr;
    m_onNotification = nullptr;
    m_aliasCompletions.clear();
}
