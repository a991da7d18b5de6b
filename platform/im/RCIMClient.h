#pragma once

#include "platform/foundation/SerialQueue.h"
#include "platform/im/RCMessage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class RCIMConnection;

// The instant-messaging client: one connection to the chat relay (PROTOCOL.md beside this
// file). The connection, its protocol and the decoding of bodies run on a thread of the
// client's own; the receive and connection-status hooks run one at a time on the client's
// receive queue; every connect, join, quit and send outcome runs on the client's outcome
// queue. Each call with outcomes gets exactly one of them, also when the connection drops,
// a later connect replaces an earlier one, or the relay never answers. Every method may be
// called from any thread.
class RCIMClient : public QObject {
public:
    using ConnectSuccess = std::function<void(const QString &userId)>;
    using ErrorBlock = std::function<void(RCErrorCode code)>;
    using TokenIncorrect = std::function<void()>;
    using Done = std::function<void()>;
    using SendSuccess = std::function<void(qint64 messageId)>;
    using SendError = std::function<void(RCErrorCode code, qint64 messageId)>;

    // At most this many arrived messages wait for the receive hook; more are dropped (a
    // chat that cannot keep up shows the newest lines rather than growing without end).
    static constexpr int kMaxWaitingMessages = 2000;
    // At most this many joins, quits and sends wait for the relay's answer.
    static constexpr int kMaxPendingCalls = 256;
    static constexpr double kAnswerTimeoutSeconds = 15.0;
    // A send is small and answered at once by a relay that hears it; somebody waits on it, so a
    // link that drops everything while the connection still stands fails it sooner.
    static constexpr double kSendAnswerTimeoutSeconds = 5.0;

    // The process-wide client, made on first use and never released.
    static RCIMClient &sharedRCIMClient();

    explicit RCIMClient(QObject *parent = nullptr);
    ~RCIMClient() override;

    // Start: keeps the application key the next connects present. Repeating it is harmless.
    void initWithAppKey(const QString &appKey);
    QString appKey() const;
    // Where the relay listens (ws://127.0.0.1:PORT/).
    void setServerUrl(const QUrl &url);
    QUrl serverUrl() const;

    // Messages whose type name is objectName are decoded through contents that factory
    // makes. The plain text type is registered from the start. Registering again replaces.
    void registerMessageType(const QString &objectName, RCMessageContentFactory factory);
    template <class T> void registerMessageType() {
        registerMessageType(T::getObjectName(), [] { return std::make_shared<T>(); });
    }
    std::shared_ptr<RCMessageContent> makeContent(const QString &objectName) const; // null: unknown type

    // Connects (ending any earlier connection first). Exactly one of the three runs.
    void connectWithToken(const QString &token, ConnectSuccess success, ErrorBlock error,
                          TokenIncorrect tokenIncorrect);
    // Ends the connection; calls still waiting get RC_CONNECTION_LOST, a connect under way
    // gets RC_CANCELLED. A later start and connect work again.
    void logout();
    RCConnectionStatus connectionStatus() const { return m_status.load(); }

    // The user this client speaks for: made (with the logged-in id) by a successful connect.
    std::optional<RCUserInfo> currentUserInfo() const;
    void setCurrentUserInfo(const RCUserInfo &info);
    // Writes name and id into the current-user record; false (and no change) when there is
    // no record yet.
    bool updateCurrentUserInfo(const QString &name, const QString &userId);

    // Hooks. Installing waits for a hook call under way, so the old hook is never called after
    // this returns (unless called from the hook itself). nullptr removes.
    void setReceiveMessageDelegate(RCIMReceiveMessageDelegate *delegate, QObject *object);
    void setConnectionStatusDelegate(RCIMConnectionStatusDelegate *delegate);

    // messageCount -1: no earlier messages (the relay never sends history). An error of
    // FORBIDDEN_IN_CHATROOM still leaves the client in the room: lines arrive, sending fails.
    void joinChatRoom(const QString &targetId, int messageCount, Done success, ErrorBlock error);
    void quitChatRoom(const QString &targetId, Done success = {}, ErrorBlock error = {});
    // Encodes the content at once (on the caller's thread) and sends it; returns the message's
    // running number, which the outcome carries too.
    qint64 sendMessage(RCConversationType type, const QString &targetId,
                       const std::shared_ptr<RCMessageContent> &content, const QString &pushContent,
                       const QString &pushData, SendSuccess success, SendError error);

    // Arrived messages dropped because the receive hook fell behind.
    quint64 droppedMessageCount() const { return m_dropped.load(); }
    int waitingMessageCount() const { return m_waitingMessages.load(); }
    // Returns once every hook call and outcome queued so far has run (tests).
    void waitUntilIdle();

private:
    friend class RCIMConnection;

    void postOutcome(std::function<void()> fn);
    void postStatus(RCConnectionStatus status);
    void postMessage(RCMessage message, int left);
    void noteConnected(const QString &userId);
    void armTimeout(double seconds, std::function<void(RCIMConnection *)> onIoThread);
    void onIoThread(std::function<void(RCIMConnection *)> fn);

    mutable QMutex m_mutex; // guards the fields below it
    QString m_appKey;
    QUrl m_serverUrl;
    QHash<QString, RCMessageContentFactory> m_factories;
    std::optional<RCUserInfo> m_currentUser;

    std::atomic<RCConnectionStatus> m_status{ConnectionStatus_Unconnected};
    std::atomic<qint64> m_nextMessageId{0};
    std::atomic<int> m_waitingMessages{0};
    std::atomic<quint64> m_dropped{0};

    // Touched only on the receive queue.
    RCIMReceiveMessageDelegate *m_receiveDelegate = nullptr;
    QObject *m_receiveObject = nullptr;
    RCIMConnectionStatusDelegate *m_statusDelegate = nullptr;

    SerialQueue m_receiveQueue{QStringLiteral("im.receive")};
    SerialQueue m_outcomeQueue{QStringLiteral("im.outcome")};
    QThread m_ioThread;
    RCIMConnection *m_connection = nullptr;
};
