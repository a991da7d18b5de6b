#pragma once

#include "platform/im/RCMessageContent.h"

#include <QString>

#include <memory>

// One message that arrived: where it came from, who sent it (as the relay authenticated
// them; empty for the service's own lines) and its decoded content.
struct RCMessage {
    RCConversationType conversationType = ConversationType_CHATROOM;
    QString targetId;     // the chat room
    qint64 messageId = 0; // the client's own running number
    QString objectName;   // the content's type name
    QString senderUserId; // authenticated by the relay; empty for service lines
    qint64 sentTime = 0;  // the relay's clock, ms since 1970
    std::shared_ptr<RCMessageContent> content;
};

// The receive hook: called for every arriving message, one at a time, on the client's
// receive queue.
class RCIMReceiveMessageDelegate {
public:
    virtual ~RCIMReceiveMessageDelegate() = default;
    virtual void onReceived(const RCMessage &message, int nLeft, QObject *object) = 0;
};

// The connection-status hook, called on the same receive queue.
class RCIMConnectionStatusDelegate {
public:
    virtual ~RCIMConnectionStatusDelegate() = default;
    virtual void onConnectionStatusChanged(RCConnectionStatus status) = 0;
};
