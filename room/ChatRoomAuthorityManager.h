#pragma once

#include "app/net/ZVError.h"

#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The device's local block list of a room visit ("屏蔽": lines of these senders are hidden
// here, nothing is sent) and the room's authority calls: entering and leaving the room,
// silencing and blacklisting a viewer. The block list is read on the chat client's receive
// queue and changed on the main thread, so it sits behind a lock; the calls are made on the
// main thread and answer there.
class ChatRoomAuthorityManager {
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    // The whole reply body, or nothing when the call failed.
    using EnterCompletion = std::function<void(const std::optional<QJsonObject> &body)>;

    void blockUserWithID(const QString &userId);
    void cancleBlockUserWithID(const QString &userId);
    bool isBlockUserWithID(const QString &userId) const; // false for an absent id
    void clearCurrentBlockList();
    QSet<QString> userBlockList() const;

    // POST "/live/room/enter" {"room_id"}. Without a room id nothing is sent and nothing called.
    void enterLivingRoomWithRoomID(const QString &roomId, EnterCompletion completion);
    // POST "/live/room/leave" {"room_id"}.
    void leaveLivingRoomWithRoomID(const QString &roomId, Completion completion = {});
    // POST "/live/chat/silence" {"room_id", "user_id", "time"}; "time" is left out when 0.
    void silenceUserWithRoomID(const QString &roomId, const QString &userId, qint64 duration,
                               Completion completion = {});
    // POST "/live/chat/silenceCancel" {"room_id", "user_id"}.
    void cancleSilenceUserWithRoomID(const QString &roomId, const QString &userId,
                                     Completion completion = {});
    // POST "/member/blacklist/add" {"room_id", "user_id"}.
    void addUserToBlackListWithRoomID(const QString &roomId, const QString &userId,
                                      Completion completion = {});
    // POST "/member/blacklist/remove" {"room_id", "user_id"}.
    void removeUserFromBlackListWithRoomID(const QString &roomId, const QString &userId,
                                           Completion completion = {});

private:
    mutable QMutex m_mutex; // guards m_userBlockList
    QSet<QString> m_userBlockList;
};
