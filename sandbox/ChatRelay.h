#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>

#include <memory>

class QWebSocket;
class QWebSocketServer;
class QTimer;
class SandboxServer;

// The chat-room relay of the stand-in service (protocol: platform/im/PROTOCOL.md). It knows
// the tokens the HTTP API issued, stamps every forwarded message with the sender it
// authenticated, lets ordinary users send chat lines only (the service's own lines come
// from here), keeps silences and blacklists per room, caps message sizes and never lets a
// slow client's backlog grow without bound.
class ChatRelay : public QObject {
public:
    static constexpr int kMaxTokens = 4096;
    // A client whose unsent bytes pass this gets no further lines until it catches up.
    static constexpr qint64 kMaxBacklogBytes = 4 * 1024 * 1024;
    static constexpr int kMaxFloods = 16; // floods waiting their turn; more are ignored

    explicit ChatRelay(QObject *parent = nullptr);
    ~ChatRelay() override;

    // The relay of a stand-in service (made by installChatRoutes).
    static ChatRelay *of(SandboxServer &server);

    quint16 listen(quint16 port); // loopback; 0 on failure
    quint16 port() const;
    // Stops listening and cuts every connection; tokens and moderation stay.
    void close();

    QString appKey() const { return m_appKey; }
    void setAppKey(const QString &key) { m_appKey = key; }

    // A new token for the user; the oldest tokens are forgotten past kMaxTokens.
    QString issueToken(const QString &userId, const QString &name = {});
    void revokeTokens(const QString &userId);

    // Moderation. A silence of 0 seconds lasts until lifted. Each change sends the room's
    // notice line (items 201 and 202) unless quiet.
    void setSilenced(const QString &room, const QString &userId, bool silenced, qint64 seconds = 0,
                     bool quiet = false);
    void setBlacklisted(const QString &room, const QString &userId, bool blacklisted, bool quiet = false);
    bool isSilenced(const QString &room, const QString &userId) const;

    // A line of the service itself (no sender stamp) to everybody in the room.
    void sendSystemLine(const QString &room, const QByteArray &body,
                        const QString &objectName = QStringLiteral("RC:RichMsg"));
    // A gift line (item 1001) carrying the gift action.
    void sendGiftLine(const QString &room, const QString &content, const QJsonObject &action);
    // Sends count chat lines from a made-up sender, ratePerSecond a second (0: at once).
    void flood(const QString &room, int count, int ratePerSecond);

    // Ends every connection of the user, as a network failure would (tests).
    void disconnectUser(const QString &userId);
    // While on, every frame that arrives is dropped and nothing goes out, while the connections
    // stand: a link that drops everything and still looks connected.
    void setUnanswering(bool on) { m_unanswering = on; }
    bool isUnanswering() const { return m_unanswering; }

    int memberCount(const QString &room) const;
    // Whether somebody joined the chat room since the relay started.
    bool knowsRoom(const QString &room) const { return m_rooms.contains(room); }
    quint64 droppedForBacklog() const { return m_droppedForBacklog; }

private:
    struct Peer {
        QWebSocket *socket = nullptr;
        QString userId; // empty until the connect frame was accepted
        QSet<QString> rooms;
    };

    void onNewConnection();
    void onFrame(Peer *peer, const QByteArray &bytes);
    void onGone(Peer *peer);
    void handleConnect(Peer *peer, const QJsonObject &frame);
    void handleJoin(Peer *peer, const QJsonObject &frame);
    void handleQuit(Peer *peer, const QJsonObject &frame);
    void handleSend(Peer *peer, const QJsonObject &frame);
    void ack(Peer *peer, const QJsonObject &frame, int code, const QJsonObject &more = {});
    void deliver(const QString &room, const QString &objectName, const QString &body, const QString &senderId,
                 const Peer *except);
    void sendTo(Peer *peer, const QJsonObject &frame);
    bool isBlacklisted(const QString &room, const QString &userId) const;
    QString nameOf(const QString &userId) const;
    void floodTick();

    QWebSocketServer *m_server;
    QString m_appKey;
    QHash<QWebSocket *, std::shared_ptr<Peer>> m_peers;
    QHash<QString, QSet<Peer *>> m_rooms;
    QHash<QString, QString> m_tokens; // token -> user id
    QQueue<QString> m_tokenOrder;
    QHash<QString, QString> m_names;                   // user id -> display name
    QHash<QString, QHash<QString, qint64>> m_silenced; // room -> user -> end (ms since 1970, 0: none)
    QHash<QString, QSet<QString>> m_blacklisted;       // room -> users
    quint64 m_droppedForBacklog = 0;
    bool m_unanswering = false;

    struct Flood {
        QString room;
        int count = 0;
        int ratePerSecond = 0; // 0: as fast as the relay goes
        int sent = 0;
        QElapsedTimer started; // from its first tick
    };
    QQueue<Flood> m_floods;
    QTimer *m_floodTimer;
};
