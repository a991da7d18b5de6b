#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWebSocket;
class QWebSocketServer;
class SandboxServer;

// The stand-in push service: devices connect over WebSocket (the protocol is written in
// platform/push/PushConnection.h), register with the app key and get a device token, set
// their alias and badge; the control routes push any payload to them.
class PushServer : public QObject {
    Q_OBJECT
public:
    // The key the client's configuration carries.
    static inline const QString kAppKey = QStringLiteral("e2c90b7a15f36d48a0c7e19b");

    struct Device {
        QString token;
        QString alias;
        qint64 badge = 0;
        qint64 types = 0;
        QPointer<QWebSocket> socket; // null while the device is away
    };

    static PushServer &of(SandboxServer &server);
    explicit PushServer(QObject *parent = nullptr);

    quint16 listen(quint16 port);
    // Stops listening and cuts every connection; registered devices stay.
    void close();

    // Sends a frame to the devices named by token or alias (both empty: every device);
    // answers how many connected devices it reached.
    int deliver(const QString &token, const QString &alias, const QJsonObject &frame);

    const Device *device(const QString &token) const;
    QList<Device> devices() const;

signals:
    void deviceRegistered(const QString &token);
    void deviceChanged(const QString &token); // alias or badge

private:
    void onMessage(QWebSocket *socket, const QString &text);
    void reply(QWebSocket *socket, const QJsonObject &frame);

    static constexpr qsizetype kMaxDevices = 1024;
    QWebSocketServer *m_server;
    QHash<QString, Device> m_devices;             // token -> device
    QHash<QWebSocket *, QString> m_tokenOfSocket; // connected sockets
};
