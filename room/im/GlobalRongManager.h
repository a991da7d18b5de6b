#pragma once

#include "app/net/ZVError.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RCIMClient;
class UserItem;

// The process-wide wrapper around the chat client for the room's chat: fetches a chat token
// for a room from the API, starts the client with the application key, registers the room's
// line type, connects, and keeps the client's current user in step with the logged-in user.
// It neither retries nor disconnects; the room model and the room screen do.
class GlobalRongManager : public QObject {
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;

    static const QString kErrorDomain; // "RongCloundError"

    // Made on first use (on the main thread) and never released.
    static GlobalRongManager &manager();

    // The application key of the chat service, read from the services configuration that
    // start-up reads too.
    static QString appKey();

    // POST "/live/chat/token" with "room_id", then connect. The completion runs once: on the
    // main thread when the token call fails or the connect succeeds (after the current user
    // is named), on a chat client thread when the connect fails.
    void initRougCloudWithRoomID(const QString &roomId, Completion completion);
    // Starts the client, registers RCRichMessage and connects; the completion gets nothing,
    // the client's status code under "RongCloundError", or code 0 when the token was refused.
    void loginRongCloudWithToken(const QString &token, Completion completion);
    // Writes the user's nick name and id into the client's current-user record, when it has one.
    void setRongCloudUser(const UserItem &user);

    // The last token call's reply (the token is a secret: it is never logged).
    QString rongCloudToken() const;
    QString rongCloudUserID() const;

    // The client this wrapper drives (the shared one unless a test gives another).
    RCIMClient &client() const { return *m_client; }
    void setClientForTesting(RCIMClient *client);

private:
    GlobalRongManager();

    RCIMClient *m_client;
    mutable QMutex m_mutex;
    QString m_rongCloudToken;
    QString m_rongCloudUserID;
};
