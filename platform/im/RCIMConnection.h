#pragma once

#include "platform/im/RCIMClient.h"

#include <QObject>
#include <QSet>
#include <QUrl>

#include <map>
#include <optional>

class QWebSocket;

// The client's side of one relay connection. Lives on the client's I/O thread and is only
// ever called there; it hands outcomes, hooks and decoded messages back to the client's
// queues.
class RCIMConnection : public QObject {
public:
    explicit RCIMConnection(RCIMClient *client);
    ~RCIMConnection() override;

    void connectWithToken(const QUrl &url, const QString &token, const QString &appKey,
                          RCIMClient::ConnectSuccess success, RCIMClient::ErrorBlock error,
                          RCIMClient::TokenIncorrect tokenIncorrect);
    void logout();
    void join(const QString &room, int count, RCIMClient::Done success, RCIMClient::ErrorBlock error);
    void quit(const QString &room, RCIMClient::Done success, RCIMClient::ErrorBlock error);
    void send(qint64 messageId, const QString &room, const QString &objectName, const QByteArray &body,
              RCIMClient::SendSuccess success, RCIMClient::SendError error);
    void shutdown();

    // Frames that arrived; public for the decoder benchmark and fuzz target.
    void handleFrame(const QByteArray &frame);
    // Marks a room as joined without asking the relay (benchmark and fuzz target).
    void markJoined(const QString &room) { m_rooms.insert(room); }

private:
    enum class State { Idle, Opening, Authenticating, Connected };
    enum class CallKind { Join, Quit, Send };

    struct PendingConnect {
        quint64 generation = 0;
        QString token;
        QString appKey;
        RCIMClient::ConnectSuccess success;
        RCIMClient::ErrorBlock error;
        RCIMClient::TokenIncorrect tokenIncorrect;
    };
    struct PendingCall {
        CallKind kind = CallKind::Send;
        QString room;
        qint64 messageId = 0;
        RCIMClient::Done done;
        RCIMClient::ErrorBlock error;
        RCIMClient::SendSuccess sendSuccess;
        RCIMClient::SendError sendError;
    };

    void onOpened(quint64 generation);
    void onGone(quint64 generation);
    void onConnectTimeout(quint64 generation);
    void onCallTimeout(qint64 seq);
    void handleAck(const QJsonObject &frame);
    void handleMessage(const QJsonObject &frame);

    void finishConnect(const std::function<void(PendingConnect &)> &outcome);
    void failConnect(RCErrorCode code);
    void completeCall(PendingCall call, RCErrorCode code, bool joined);
    void failCallNow(PendingCall call, RCErrorCode code);
    bool startCall(PendingCall call, QJsonObject frame);
    void closeSocket(RCErrorCode pendingCallsGet);
    void sendFrame(const QJsonObject &frame);
    bool dropIfRelayStoppedReading();
    void setState(State state, RCConnectionStatus status);

    RCIMClient *m_client;
    QWebSocket *m_socket = nullptr;
    State m_state = State::Idle;
    quint64 m_generation = 0;
    std::optional<PendingConnect> m_pendingConnect;
    std::map<qint64, PendingCall> m_pending;
    qint64 m_nextSeq = 0;
    QSet<QString> m_rooms;
};
