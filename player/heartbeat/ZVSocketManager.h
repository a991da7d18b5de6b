#pragma once

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"
#include "player/heartbeat/ZVZorvHeartModel.h"
#include "player/heartbeat/ZorvheartPacket.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class HostReachability;
class IdsFeedItem;
class QTcpSocket;
struct Notification;

// The heartbeat: while a stream plays, a plain TCP connection to the heartbeat host gets a
// request every 3 s (the first of each connection names the room and the device), and every
// reply's audience figures go to the reply block. While it beats, a connection the host closed
// or refused is opened again in the heartbeat's rhythm (the connections' table), and at once
// when the network comes back; a connection counts as back when the host answers, and the
// spacing starts over once it has held.
class ZVSocketManager : public QObject {
public:
    using HeartBlock = std::function<void(const ZVZorvHeartModel &)>;

    static constexpr double kZorvheartInterval = 3.0; // seconds
    // Defaults-store keys that point the heartbeat at another host or port.
    static inline const QString kHostKey = QStringLiteral("ZVZorvheartHost");
    static inline const QString kPortKey = QStringLiteral("ZVZorvheartPort");
    static inline const QString kDefaultHost = QStringLiteral("heartbeat.zorv.tv");
    static constexpr quint16 kDefaultPort = 80;
    // Unsent requests beyond this mean the host stopped reading; the connection is dropped
    // rather than letting them pile up.
    static constexpr qint64 kMaxPendingWriteBytes = 4096;

    static ZVSocketManager &manager();
    explicit ZVSocketManager(QObject *parent = nullptr);
    ~ZVSocketManager() override;

    // Starts beating for a room (the first request of each connection carries its jump id).
    // The caller ends any running heartbeat first.
    void startZorvheart(std::shared_ptr<IdsFeedItem> roomModel, HeartBlock complete);
    void endZorvheart();

    bool zorvheartActive() const { return m_active; }
    std::shared_ptr<IdsFeedItem> roomModel() const { return m_roomModel; }
    quint16 zorvheartCount() const { return m_count; }
    void setZorvheartCount(quint16 count) { m_count = count; } // lets tests reach the wrap quickly
    bool isConnected() const;
    // A reconnection waits its turn (the host closed or refused the last connection).
    bool isReconnectPending() const { return m_reconnect.isPending(); }
    const RetryRhythm &rhythm() const { return m_reconnect; }

    // Where the heartbeat goes: the stand-in service's heartbeat port when the command line
    // names one, else the defaults store, else the service's host on port 80.
    static QString heartbeatHost();
    static quint16 heartbeatPort();

    // Where the device id of the first request comes from (the app service's by default).
    void setDeviceIdentifierProvider(std::function<QString()> provider);

private:
    void reachabilityChanged(const Notification &notification);
    void dropSocket();
    void makeSocket();
    void connectSocket();
    void resetSocketStatus() { m_count = 0; }
    void startZorvheartLoop();
    void stopZorvheartLoop();
    void sendZorvheartRequest();
    void handleDidWriteZorvheartRequest();
    void readReplies();
    void socketDidDisconnect(QTcpSocket *socket);
    void reconnect();

    HostReachability *m_reachability;
    QPointer<QTcpSocket> m_socket;
    zorvheart::ReplyReader m_reader;
    bool m_readingReplies = false;
    quint16 m_count = 0;
    bool m_active = false;
    HeartBlock m_hearCallBlock;
    std::shared_ptr<IdsFeedItem> m_roomModel;
    std::function<QString()> m_deviceIdentifier;
    RetryRhythm m_reconnect{this, Connection::Heartbeat};
};
