/*
 * Fronts one connection object that lives on the im.io thread: public calls are queued to it as
 * functions, and its answers come back through the post methods. Outcomes go to one serial queue,
 * status changes and messages to another, so a slow callback does not hold up the network thread.
 * The mutex guards the settings, factories and user record, the hook pointers belong to the
 * receive queue, and the counters are atomic.
 */
#include "platform/im/RCIMClient.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/im/RCIMConnection.h"
#include "platform/im/RCTextMessage.h"

#include <QMutexLocker>

RCIMClient &RCIMClient::sharedRCIMClient() {
    static RCIMClient *client = new RCIMClient; // lives as long as the process
    return *client;
}

RCIMClient::RCIMClient(QObject *parent) : QObject(parent) {
    registerMessageType<RCTextMessage>();
    m_ioThread.setObjectName(QStringLiteral("im.io"));
    // Qt cannot move an object that has a parent to another thread, so the client may be handed
    // over only as a plain pointer; the destructor deletes the connection.
    m_connection = new RCIMConnection(this);
    m_connection->moveToThread(&m_ioThread);
    m_ioThread.start();
}

RCIMClient::~RCIMClient() {
    // Shutdown must run on the connection's thread while its event loop still turns. Once quit and
    // wait have followed, that thread no longer uses the connection and it can be deleted.
    // Destroying the client on the im.io thread itself would block here for ever.
    QMetaObject::invokeMethod(
        m_connection, [c = m_connection] { c->shutdown(); }, Qt::BlockingQueuedConnection);
    m_ioThread.quit();
    m_ioThread.wait();
    delete m_connection;
    // The queues finish what is already queued as they go.
}

void RCIMClient::onIoThread(std::function<void(RCIMConnection *)> fn) {
    // Queued even when called on the im.io thread, so fn never runs inside the call that posted
    // it, and calls from one thread keep their order.
    QMetaObject::invokeMethod(
        m_connection, [c = m_connection, fn = std::move(fn)] { fn(c); }, Qt::QueuedConnection);
}

void RCIMClient::armTimeout(double seconds, std::function<void(RCIMConnection *)> onIo) {
    // The expiry only queues the function, so timeout handling runs on the connection's thread
    // like the other work on it.
    DelayedCalls::after(this, seconds, [this, fn = std::move(onIo)] { onIoThread(fn); });
}

void RCIMClient::initWithAppKey(const QString &appKey) {
    QMutexLocker lock(&m_mutex);
    m_appKey = appKey;
}

QString RCIMClient::appKey() const {
    QMutexLocker lock(&m_mutex);
    return m_appKey;
}

void RCIMClient::setServerUrl(const QUrl &url) {
    QMutexLocker lock(&m_mutex);
    m_serverUrl = url;
}

QUrl RCIMClient::serverUrl() const {
    QMutexLocker lock(&m_mutex);
    return m_serverUrl;
}

void RCIMClient::registerMessageType(const QString &objectName, RCMessageContentFactory factory) {
    if (objectName.isEmpty() || !factory)
        return;
    QMutexLocker lock(&m_mutex);
    m_factories.insert(objectName, std::move(factory));
}

std::shared_ptr<RCMessageContent> RCIMClient::makeContent(const QString &objectName) const {
    RCMessageContentFactory factory;
    {
        QMutexLocker lock(&m_mutex);
        // Copied out so that the factory runs without the mutex, which is not recursive, and may
        // itself call the client. An unknown name gives an empty function and so a null content.
        factory = m_factories.value(objectName);
    }
    return factory ? factory() : nullptr;
}

void RCIMClient::connectWithToken(const QString &token, ConnectSuccess success, ErrorBlock error,
                                  TokenIncorrect tokenIncorrect) {
    // Read now, on the caller's thread: a URL or key set later counts from the next connect.
    const QUrl url = serverUrl();
    const QString key = appKey();
    onIoThread([=, success = std::move(success), error = std::move(error),
                tokenIncorrect = std::move(tokenIncorrect)](RCIMConnection *c) mutable {
        c->connectWithToken(url, token, key, std::move(success), std::move(error), std::move(tokenIncorrect));
    });
}

void RCIMClient::logout() {
    onIoThread([](RCIMConnection *c) { c->logout(); });
}

std::optional<RCUserInfo> RCIMClient::currentUserInfo() const {
    QMutexLocker lock(&m_mutex);
    return m_currentUser;
}

void RCIMClient::setCurrentUserInfo(const RCUserInfo &info) {
    QMutexLocker lock(&m_mutex);
    m_currentUser = info;
}

bool RCIMClient::updateCurrentUserInfo(const QString &name, const QString &userId) {
    QMutexLocker lock(&m_mutex);
    if (!m_currentUser)
        return false;
    m_currentUser->name = name;
    m_currentUser->userId = userId;
    return true;
}

void RCIMClient::noteConnected(const QString &userId) {
    QMutexLocker lock(&m_mutex);
    // Connecting again as the same user keeps the record and any name written to it; another id
    // replaces it with a blank one.
    if (!m_currentUser || m_currentUser->userId != userId)
        m_currentUser = RCUserInfo{userId, QString(), QString()};
}

void RCIMClient::setReceiveMessageDelegate(RCIMReceiveMessageDelegate *delegate, QObject *object) {
    // Both pointers change between two hook calls, so a message never meets the new delegate with
    // the old object. Called from a hook, this runs inline.
    m_receiveQueue.sync([&] {
        m_receiveDelegate = delegate;
        m_receiveObject = object;
    });
}

void RCIMClient::setConnectionStatusDelegate(RCIMConnectionStatusDelegate *delegate) {
    m_receiveQueue.sync([&] { m_statusDelegate = delegate; });
}

void RCIMClient::joinChatRoom(const QString &targetId, int messageCount, Done success, ErrorBlock error) {
    onIoThread([=, success = std::move(success), error = std::move(error)](RCIMConnection *c) mutable {
        c->join(targetId, messageCount, std::move(success), std::move(error));
    });
}

void RCIMClient::quitChatRoom(const QString &targetId, Done success, ErrorBlock error) {
    onIoThread([=, success = std::move(success), error = std::move(error)](RCIMConnection *c) mutable {
        c->quit(targetId, std::move(success), std::move(error));
    });
}

qint64 RCIMClient::sendMessage(RCConversationType type, const QString &targetId,
                               const std::shared_ptr<RCMessageContent> &content, const QString &pushContent,
                               const QString &pushData, SendSuccess success, SendError error) {
    Q_UNUSED(pushContent) // the relay has no push service; the room passes none anyway
    Q_UNUSED(pushData)
    const qint64 messageId = ++m_nextMessageId;
    if (!content || type != ConversationType_CHATROOM) {
        // Posted, not called directly, so a refusal reaches the caller on the outcome queue like
        // other results. It may run before sendMessage returns, which is why it carries the number
        // itself.
        if (error)
            postOutcome([fn = std::move(error), messageId] { fn(RC_BAD_REQUEST, messageId); });
        return messageId;
    }
    // Encoding here means the im.io thread gets finished bytes and never touches the content,
    // which the caller may go on to change.
    const QByteArray body = content->encode();
    const QString objectName = content->objectName();
    onIoThread([=, success = std::move(success), error = std::move(error)](RCIMConnection *c) mutable {
        c->send(messageId, targetId, objectName, body, std::move(success), std::move(error));
    });
    return messageId;
}

void RCIMClient::waitUntilIdle() {
    // The im.io thread comes first because the calls queued there may still post to the two
    // queues. Calling this on that thread would deadlock.
    QMetaObject::invokeMethod(
        m_connection, [] {}, Qt::BlockingQueuedConnection);
    m_receiveQueue.waitUntilIdle();
    m_outcomeQueue.waitUntilIdle();
}

void RCIMClient::postOutcome(std::function<void()> fn) {
    m_outcomeQueue.async(std::move(fn));
}

void RCIMClient::postStatus(RCConnectionStatus status) {
    m_receiveQueue.async([this, status] {
        // Read when the job runs, so a status posted before a delegate change goes to the new
        // delegate.
        if (m_statusDelegate)
            m_statusDelegate->onConnectionStatusChanged(status);
    });
}

void RCIMClient::postMessage(RCMessage message, int left) {
    // With 2000 waiting, the arriving message is the one dropped and counted; those already queued
    // stay.
    if (m_waitingMessages.load(std::memory_order_relaxed) >= kMaxWaitingMessages) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_waitingMessages.fetch_add(1, std::memory_order_relaxed);
    m_receiveQueue.async([this, message = std::move(message), left] {
        if (m_receiveDelegate)
            m_receiveDelegate->onReceived(message, left, m_receiveObject);
        // Lowered after the hook returns, so the message being handled still counts towards the
        // limit.
        m_waitingMessages.fetch_sub(1, std::memory_order_relaxed);
    });
}
