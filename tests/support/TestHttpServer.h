#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace zorvtest {

// A small HTTP/1.1 server on loopback for client tests: it records every request and
// answers from a script.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QString path;                         // decoded path without the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;     // answer this much later
        bool hangUp = false; // close the connection without answering
        bool neverAnswer = false;
        QByteArray location; // sent as the Location header when set (redirects)
        // When set, the body goes out trickleBytes at a time, one piece every trickleMs.
        int trickleBytes = 0;
        int trickleMs = 0;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    bool start(); // 127.0.0.1, any free port
    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:PORT

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Shortcut: every request gets this answer.
    void answerAll(const Response &response);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);
    void reply(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace zorvtest
