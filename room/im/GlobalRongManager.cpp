/*
 * Connects the chat client in two steps: it asks the service for a room's chat token, then
 * connects with that token. Success reaches the completion as an empty optional, after the
 * logged-in user has been named to the client; failure arrives as a ZVError. The manager keeps the
 * last reply's token and user ID behind one mutex, and an empty completion is allowed throughout.
 */
#include "room/im/GlobalRongManager.h"

#include "app/AppDelegateConfig.h"
#include "app/LaunchOptions.h"
#include "app/im/RCRichMessage.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/im/RCIMClient.h"

#include <QDebug>

const QString GlobalRongManager::kErrorDomain = QStringLiteral("RongCloundError");

namespace {
ZVError connectError(qint64 code, const QString &description) {
    ZVError error;
    error.domain = GlobalRongManager::kErrorDomain;
    error.code = code;
    error.userInfo.insert(ZVError::kLocalizedDescriptionKey, description);
    return error;
}
} // namespace

GlobalRongManager &GlobalRongManager::manager() {
    static GlobalRongManager *manager = new GlobalRongManager; // lives as long as the process
    return *manager;
}

GlobalRongManager::GlobalRongManager() : m_client(&RCIMClient::sharedRCIMClient()) {}

// Null goes back to the shared client. Later logins and user updates go through the pointer kept
// here, so a test should restore it before its own client is destroyed.
void GlobalRongManager::setClientForTesting(RCIMClient *client) {
    m_client = client ? client : &RCIMClient::sharedRCIMClient();
}

QString GlobalRongManager::appKey() {
    // The configuration is loaded on the first call only; the key then stays the same for the life
    // of the process.
    static const QString key = AppDelegateConfig::load().imAppKey;
    return key;
}

QString GlobalRongManager::rongCloudToken() const {
    QMutexLocker lock(&m_mutex);
    return m_rongCloudToken;
}

QString GlobalRongManager::rongCloudUserID() const {
    QMutexLocker lock(&m_mutex);
    return m_rongCloudUserID;
}

void GlobalRongManager::initRougCloudWithRoomID(const QString &roomId, Completion completion) {
    QVariantMap params;
    // Only a null id leaves the parameter out; an empty but non-null one is still sent.
    if (!roomId.isNull())
        params.insert(QStringLiteral("room_id"), roomId);
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        QStringLiteral("/live/chat/token"), ZVRequestMethodPOST, params,
        [this, completion](const std::shared_ptr<ZVAPIResult> &result) {
            // A reply that carries no token still gets an answer: the relay refuses the empty
            // token and the caller hears "token refused" instead of waiting for ever.
            const QJsonObject data =
                result ? result->dictionary().value(QStringLiteral("data")).toObject() : QJsonObject();
            const QString token = data.value(QStringLiteral("token")).toString();
            {
                // This lock ends before the login starts, so a completion that runs inside that
                // call can use the getters without meeting a lock this thread already holds.
                QMutexLocker lock(&m_mutex);
                m_rongCloudUserID = data.value(QStringLiteral("userId")).toString();
            }
            loginRongCloudWithToken(token, completion);
            QMutexLocker lock(&m_mutex);
            m_rongCloudToken = token;
        },
        [completion](const ZVError &error) {
            // A failed request is passed on unchanged, so its domain need not be kErrorDomain.
            if (completion)
                completion(error);
        });
}

void GlobalRongManager::loginRongCloudWithToken(const QString &token, Completion completion) {
    RCIMClient &client = *m_client;
    // The key, the message type and any local server address are set before connecting, so the
    // connection starts with them. A port of 0 leaves the client's address alone.
    client.initWithAppKey(appKey());
    client.registerMessageType<RCRichMessage>();
    if (const quint16 port = LaunchOptions::current().servicePort(QStringLiteral("chat")))
        client.setServerUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));

    client.connectWithToken(
        token,
        [this, completion](const QString &userId) {
            qCDebug(lcRoom).noquote() << QStringLiteral("登录成功。当前登录的用户ID：%1").arg(userId);
            // The login state belongs to the main thread: read it there, name the current
            // user, and only then complete, so the completion finds the user named.
            DelayedCalls::onMain(this, [this, completion] {
                // With nobody logged in, or no user in the record, the naming is skipped and the
                // connection still counts as a success.
                UserViewModel &users = UserViewModel::sharedInstance();
                if (users.isLogin())
                    if (const auto record = users.curUserAll(); record && record->user())
                        setRongCloudUser(*record->user());
                if (completion)
                    completion(std::nullopt);
            });
        },
        [completion](RCErrorCode code) {
            // Unlike success, both failure paths call the completion straight from the client's
            // callback, without moving to the main thread.
            qCDebug(lcRoom).noquote() << QStringLiteral("聊天连接失败，错误码：%1").arg(int(code));
            if (completion)
                completion(connectError(code, QStringLiteral("登录的错误码为:%1").arg(qint64(code))));
        },
        [completion] {
            qCDebug(lcRoom).noquote() << QStringLiteral("聊天令牌被拒绝（过期或者不正确）");
            // Code 0 marks a refused token; other connection failures carry the client's own code.
            if (completion)
                completion(connectError(0, QStringLiteral("token过期或者不正确")));
        });
}

void GlobalRongManager::setRongCloudUser(const UserItem &user) {
    m_client->updateCurrentUserInfo(user.nick_name(), user.id());
}
