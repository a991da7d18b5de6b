#pragma once

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

class WebSocketLink;

// The link to the push service: one WebSocket carrying JSON text frames, kept open for the
// process and opened again after a loss, in the push channel's rhythm (the connections' table),
// for as long as it is lost. It counts as back once opened; the spacing starts over once it held.
//
// Client to service:
//   {"type":"register","app_key","channel","production","types","device_token"?,"alias"?,"badge"}
//   {"type":"alias","seq","alias"}        {"type":"badge","badge"}
// Service to client:
//   {"type":"registered","device_token"}  {"type":"alias","seq","rescode","alias"}
//   {"type":"notification","payload":{...}}   a remote notification
//   {"type":"message","content","extras":{...}}   an in-app custom message
//   {"type":"error","message"}
class PushConnection : public QObject {
    Q_OBJECT
public:
    explicit PushConnection(QObject *parent = nullptr);
    ~PushConnection() override;

    // Connects (again) to url; `hello` is sent first on every connection.
    void open(const QUrl &url, std::function<QJsonObject()> hello);
    void close();
    bool isConnected() const;
    const RetryRhythm &rhythm() const { return m_reconnect; }
    // Dropped when not connected; the hello of the next connection carries the state.
    bool send(const QJsonObject &frame);

signals:
    void frameReceived(const QJsonObject &frame);
    void connectedChanged(bool connected);

private:
    void connectNow();
    void scheduleReconnect();

    QPointer<WebSocketLink> m_socket;
    QUrl m_url;
    std::function<QJsonObject()> m_hello;
    bool m_wanted = false;
    RetryRhythm m_reconnect{this, Connection::Push};
};
