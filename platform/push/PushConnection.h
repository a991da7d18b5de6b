#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebSocket;

// The link to the push service: one WebSocket carrying JSON text frames, kept open for the
// process and opened again after a loss (after kReconnectSeconds, for as long as it is lost).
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
    static constexpr double kReconnectSeconds = 2.0;

    explicit PushConnection(QObject *parent = nullptr);
    ~PushConnection() override;

    // Connects (again) to url; `hello` is sent first on every connection.
    void open(const QUrl &url, std::function<QJsonObject()> hello);
    void close();
    bool isConnected() const;
    // Dropped when not connected; the hello of the next connection carries the state.
    bool send(const QJsonObject &frame);

signals:
    void frameReceived(const QJsonObject &frame);
    void connectedChanged(bool connected);

private:
    void connectNow();
    void scheduleReconnect();

    QPointer<QWebSocket> m_socket;
    QUrl m_url;
    std::function<QJsonObject()> m_hello;
    bool m_wanted = false;
};
