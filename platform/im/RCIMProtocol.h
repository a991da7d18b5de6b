#pragma once

// Names and numbers of the chat protocol (platform/im/PROTOCOL.md), shared by the client and
// the stand-in relay so that both ends agree on the words; each end has its own codec.

#include <QtGlobal>

namespace rcim {

// Frame "op" values.
inline constexpr const char *kOpConnect = "connect";
inline constexpr const char *kOpConnected = "connected";
inline constexpr const char *kOpConnectError = "connectError";
inline constexpr const char *kOpTokenIncorrect = "tokenIncorrect";
inline constexpr const char *kOpJoin = "join";
inline constexpr const char *kOpQuit = "quit";
inline constexpr const char *kOpSend = "send";
inline constexpr const char *kOpAck = "ack";
inline constexpr const char *kOpMessage = "message";

// Largest message body either end accepts; a whole frame may carry a little more around it.
inline constexpr int kMaxBodyBytes = 64 * 1024;
inline constexpr int kMaxFrameBytes = 256 * 1024;
// Data the relay has not taken yet (our frames, the pongs to its pings) beyond this means it
// stopped reading: the connection is dropped instead of the backlog growing.
inline constexpr qint64 kMaxUnsentBytes = 4 * kMaxFrameBytes;

} // namespace rcim

// Error codes handed to connect, join and send outcomes.
enum RCErrorCode : int {
    RC_SUCCESS = 0,
    // answered by the relay
    NOT_IN_CHATROOM = 23406,          // sending into a chat room that was not joined
    FORBIDDEN_IN_CHATROOM = 23408,    // the user is silenced in that chat room
    KICKED_FROM_CHATROOM = 23409,     // the user is blacklisted in that chat room
    RC_MSG_NOT_ALLOWED = 23410,       // the message kind is reserved for the service
    RC_MSG_SIZE_OUT_OF_LIMIT = 23411, // the body is larger than kMaxBodyBytes
    RC_BAD_REQUEST = 23412,           // a frame the relay could not read
    RC_APP_KEY_INVALID = 31002,       // connect refused: wrong application key
    RC_TOKEN_INCORRECT = 31004,       // connect refused: unknown or expired token
    // decided by the client
    RC_NOT_CONNECTED = 30001,    // no connection (never connected, refused, or relay unreachable)
    RC_CONNECTION_LOST = 30002,  // the connection ended before the answer came
    RC_TIMEOUT = 30003,          // no answer in time
    RC_TOO_MANY_PENDING = 30004, // too many calls waiting for answers
    RC_CANCELLED = 30005,        // a later connect or a logout replaced this connect
    RC_NOT_INITIALIZED = 30006,  // connect before start (no application key)
};

// Values the connection-status hook receives.
enum RCConnectionStatus : int {
    ConnectionStatus_Connected = 0,
    ConnectionStatus_NETWORK_UNAVAILABLE = 1, // the connection dropped
    ConnectionStatus_Connecting = 10,
    ConnectionStatus_SignOut = 12,     // logout
    ConnectionStatus_Unconnected = 11, // never connected, or a connect failed
};

enum RCConversationType : int {
    ConversationType_PRIVATE = 1,
    ConversationType_CHATROOM = 4,
};

// How the service keeps a message (a content type's persistence flag).
enum RCMessagePersistent : int {
    MessagePersistent_NONE = 0,
    MessagePersistent_ISPERSISTED = 1,
    MessagePersistent_ISCOUNTED = 3,
    MessagePersistent_STATUS = 16,
};
