#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps the client to one running instance per user. The first start listens on a local
// socket readable only by its owner; a later start hands its launch addresses to it and
// exits instead of opening a second window. What arrives is outside input: each message is
// size-capped and only ever parsed as a launch address.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAddressBytes = 8 * 1024;
    static constexpr int kMaxAddressesPerConnection = 16;

    // Why the address at this place (from 0) of one start cannot be handed on: longer than
    // kMaxAddressBytes, more than one line, or beyond the kMaxAddressesPerConnection-th. A
    // null text when it can.
    static QString refusalOf(const QString &address, int index);

    // <runtime dir>/zorv.sock, or the config folder when there is no runtime dir. Clients aimed
    // at different stand-in services (the JSON of their ports) are different instances.
    static QString defaultSocketPath(const QJsonObject &services = {});

    explicit SingleInstanceChannel(QString socketPath, QObject *parent = nullptr);
    ~SingleInstanceChannel() override;

    // Hands the addresses (none: only "come to the front") to a running instance. True when
    // one took them; false when none runs.
    bool sendToRunningInstance(const QStringList &addresses, int timeoutMs = 1000) const;

    // Whether an instance answers on the socket (it is told nothing).
    bool isAnswering() const { return answersAt(m_socketPath); }
    // The same for the socket at `path`, without the network library: the launch asks it before that
    // is loaded (a connection closed unread is no message).
    static bool answersAt(const QString &path);

    // Starts answering later starts. A socket left by a crashed instance is replaced.
    bool listen();
    bool isListening() const;
    QString socketPath() const { return m_socketPath; }

signals:
    void addressReceived(const QString &address);
    void activationRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QHash<QLocalSocket *, int> m_counts;
};
