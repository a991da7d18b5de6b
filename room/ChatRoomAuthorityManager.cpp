/*
 * Keeps a set of blocked user ids and sends the room's authority calls as POST requests. The two
 * halves share no state: the list methods work only on the locked set, and the calls neither read
 * nor change it. Response handlers capture just the caller's completion, not the manager, so an
 * answer does not depend on this object still existing.
 */
#include "room/ChatRoomAuthorityManager.h"

#include "app/net/ZVAPIRequest.h"

namespace {
// Every parameter goes only when its value is present.
QVariantMap roomParams(const QString &roomId, const QString &userId = {}) {
    // The tests are for null, not for emptiness: an empty but non-null id is still sent as an
    // empty value. The default userId is null, which keeps "user_id" out of room-only calls.
    QVariantMap params;
    if (!roomId.isNull())
        params.insert(QStringLiteral("room_id"), roomId);
    if (!userId.isNull())
        params.insert(QStringLiteral("user_id"), userId);
    return params;
}

// A call whose success with a body calls the completion with nothing; a failure hands it the
// error. A success without a body still answers, as a success.
void post(const QString &path, const QVariantMap &params,
          const ChatRoomAuthorityManager::Completion &completion) {
    ZVAPIRequest::create(params, path, ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [completion](const std::shared_ptr<ZVAPIResult> &) {
                // Completions default to an empty std::function, and calling one of those throws,
                // hence the check in both handlers.
                if (completion)
                    completion(std::nullopt);
            },
            [completion](const ZVError &error) {
                if (completion)
                    completion(error);
            });
}
} // namespace

void ChatRoomAuthorityManager::blockUserWithID(const QString &userId) {
    // An empty id never enters the set, in step with isBlockUserWithID, which answers false for
    // one before taking the lock.
    if (userId.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_userBlockList.insert(userId);
}

void ChatRoomAuthorityManager::cancleBlockUserWithID(const QString &userId) {
    QMutexLocker lock(&m_mutex);
    // Removing an id that is not in the set changes nothing.
    m_userBlockList.remove(userId);
}

bool ChatRoomAuthorityManager::isBlockUserWithID(const QString &userId) const {
    if (userId.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    return m_userBlockList.contains(userId);
}

void ChatRoomAuthorityManager::clearCurrentBlockList() {
    QMutexLocker lock(&m_mutex);
    m_userBlockList.clear();
}

QSet<QString> ChatRoomAuthorityManager::userBlockList() const {
    // The set is returned by value while the lock is held, so the caller can iterate over its own
    // snapshot while other threads change the list.
    QMutexLocker lock(&m_mutex);
    return m_userBlockList;
}

void ChatRoomAuthorityManager::enterLivingRoomWithRoomID(const QString &roomId, EnterCompletion completion) {
    // Only a null id stops the call, and it does so without calling the completion, so a caller
    // waiting for an answer has to check the id first.
    if (roomId.isNull())
        return;
    ZVAPIRequest::create(roomParams(roomId), QStringLiteral("/live/room/enter"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [completion](const std::shared_ptr<ZVAPIResult> &result) {
                if (!completion)
                    return;
                // A success without a body answers as a failure rather than never.
                if (result && result->data().isObject())
                    completion(result->dictionary());
                else
                    completion(std::nullopt);
            },
            [completion](const ZVError &) {
                // The error's details are dropped here: the caller sees the same empty result as
                // for a success without an object body.
                if (completion)
                    completion(std::nullopt);
            });
}

void ChatRoomAuthorityManager::leaveLivingRoomWithRoomID(const QString &roomId, Completion completion) {
    // Unlike entering, a null room id does not stop this call; it goes out without "room_id".
    post(QStringLiteral("/live/room/leave"), roomParams(roomId), completion);
}

void ChatRoomAuthorityManager::silenceUserWithRoomID(const QString &roomId, const QString &userId,
                                                     qint64 duration, Completion completion) {
    QVariantMap params = roomParams(roomId, userId);
    // Only an exact 0 is left out; a negative duration is sent as it stands.
    if (duration != 0)
        params.insert(QStringLiteral("time"), duration);
    post(QStringLiteral("/live/chat/silence"), params, completion);
}

void ChatRoomAuthorityManager::cancleSilenceUserWithRoomID(const QString &roomId, const QString &userId,
                                                           Completion completion) {
    post(QStringLiteral("/live/chat/silenceCancel"), roomParams(roomId, userId), completion);
}

void ChatRoomAuthorityManager::addUserToBlackListWithRoomID(const QString &roomId, const QString &userId,
                                                            Completion completion) {
    // This goes to the service only; the local block list stays as it was, so hiding the user's
    // lines here takes a separate blockUserWithID call.
    post(QStringLiteral("/member/blacklist/add"), roomParams(roomId, userId), completion);
}

void ChatRoomAuthorityManager::removeUserFromBlackListWithRoomID(const QString &roomId, const QString &userId,
                                                                 Completion completion) {
    // Likewise, a local block on the user outlasts this call.
    post(QStringLiteral("/member/blacklist/remove"), roomParams(roomId, userId), completion);
}
