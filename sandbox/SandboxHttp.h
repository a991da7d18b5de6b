#pragma once

#include "sandbox/SandboxFaults.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <deque>
#include <functional>
#include <memory>

class SandboxRequestLog;
struct SandboxReplyTracker;

// One request as the stand-in service's handlers see it.
struct SandboxRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded, without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    int connection = 0; // the TCP connection it came on, numbered from 1 in the order they were made

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const; // the body as a JSON object (empty when it is not one)
    // A parameter from the query string, else from a JSON body, as text.
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
};

// The service's own address of a path as the sample data writes it, "http://127.0.0.1/PATH"
// without a port: every JSON reply hands it out with the port the service took
// (SandboxHttp::rewriteAddresses), pictures, web pages and downloads alike.
QString sandboxAddress(const QString &path);

// Lets bytes out on a connection no faster than a rate, as a slow link would, on a timer: the
// stand-in's event loop never waits for a slow answer. It belongs to the connection, so a client
// that goes away ends the pacing; what was still to go is dropped.
class SandboxPacer : public QObject {
public:
    SandboxPacer(QTcpSocket *socket, int bytesPerSecond);
    // `written` runs once the last of these bytes went out, never when the connection went first.
    void write(const QByteArray &bytes, std::function<void()> written = {});
    qint64 pending() const { return m_pending; }

private:
    struct Piece {
        QByteArray bytes;
        qsizetype sent = 0;
        std::function<void()> written;
    };
    void tick();
    void drop();

    QTcpSocket *m_socket;
    const int m_bytesPerSecond;
    std::deque<Piece> m_queue;
    qint64 m_pending = 0;
    QTimer m_timer;
    QElapsedTimer m_since; // when the queue last started from empty
    qint64 m_sentSince = 0;
};

// A reply that can be sent now or later (slow replies); the first send wins. A reply to a client
// that has gone meanwhile is dropped (logged as unanswered). The service's own addresses
// ("http://127.0.0.1/...") leave a JSON reply with the service's port. Under a "slow" fault the
// answer goes out paced (SandboxPacer) and is logged once its last byte went.
class SandboxReply {
public:
    explicit SandboxReply(QHttpServerResponder &&responder);
    void send(const QByteArray &body, const QByteArray &contentType = "application/json", int status = 200);
    void sendJson(const QJsonObject &object, int status = 200);
    // Sends the client on to another address (a 302 without a body).
    void redirect(const QByteArray &location);
    bool sent() const { return m_state->sent; }
    // The connection, for replies that stream (live video). Guard it with a QPointer when kept:
    // the server deletes it once the peer has gone.
    QTcpSocket *socket() const;
    // A streaming handler's bytes, written on the connection at the pace of a "slow" fault when
    // one holds the request; and how many of them have not gone out yet.
    void stream(const QByteArray &bytes);
    qint64 streamBacklog() const;
    // A handler that wrote its answer on the socket itself says so here (for the request log).
    void markStreamed(int status = 200);

private:
    friend class SandboxHttp;
    friend struct SandboxReplyTracker;
    struct State {
        explicit State(QHttpServerResponder &&r) : responder(std::move(r)), socket(responder.socket()) {}
        ~State();
        void answered(int status); // logs it
        SandboxPacer *pacer();     // made on first use, for a paced reply

        QHttpServerResponder responder;
        // The responder keeps a plain pointer to the connection, which the server deletes once
        // the peer has gone: a late answer (a delayed or slow route) checks this first.
        QPointer<QTcpSocket> socket;
        bool sent = false;      // the first send wins
        bool logged = false;    // a paced answer is logged when its last byte went
        int bytesPerSecond = 0; // a "slow" fault's pace; 0: at once
        QPointer<SandboxPacer> paced;
        std::weak_ptr<SandboxReplyTracker> tracker;
        quint64 seq = 0; // in the request log; 0 when not logged
        QByteArray method;
        QString path;
        QElapsedTimer clock;
    };
    std::shared_ptr<State> m_state;
};

// The service's response envelope: {"error", "msg", "show", "data", ...}.
namespace Envelope {
QJsonObject ok(const QJsonValue &data = QJsonValue(QJsonObject()));
QJsonObject error(int code, const QString &msg, bool show = true);
} // namespace Envelope

// HTTP front of the stand-in service: exact-path routes, each answering through a reply
// that may be kept for later. Unknown paths get an envelope error, never a crash. Every request
// passes one dispatcher, which logs it and applies the faults a test set, whatever the route.
class SandboxHttp : public QAbstractHttpServer {
public:
    using Handler = std::function<void(const SandboxRequest &, SandboxReply)>;

    explicit SandboxHttp(QObject *parent = nullptr);
    ~SandboxHttp() override;

    SandboxRequestLog &requestLog() { return *m_log; }
    SandboxFaults &faults() { return m_faults; }
    // One line per answered request on standard error: method, path, status, time. Never the
    // query or body, which carry tokens, passwords and codes.
    void setConsoleLog(bool on) { m_consoleLog = on; }
    // Runs after each request's handler returned (the state file is written from here).
    void setAfterRequest(std::function<void(const SandboxRequest &)> hook) {
        m_afterRequest = std::move(hook);
    }

    void route(const QString &path, Handler handler);
    // A handler for every path that starts with prefix (longest prefix wins over shorter ones;
    // exact routes win over prefixes).
    void routePrefix(const QString &prefix, Handler handler);

    // The service's own addresses in the sample data and the state ("http://127.0.0.1/...": pictures,
    // web pages, downloads) with the port the service answers on: every reply and chat line hands
    // them out so.
    QByteArray rewriteAddresses(QByteArray text);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    friend struct SandboxReplyTracker;
    void dispatch(const SandboxRequest &request, SandboxReply reply);
    void applyFault(const SandboxFaults::Fault &fault, const SandboxRequest &request, SandboxReply reply);
    void answered(const SandboxReply::State &state, int status);

    QHash<QString, Handler> m_routes;
    QMap<QString, Handler> m_prefixRoutes;
    SandboxRequestLog *m_log;
    SandboxFaults m_faults;
    std::deque<SandboxReply> m_unanswered; // requests a "no-answer" fault holds
    std::shared_ptr<SandboxReplyTracker> m_tracker;
    QByteArray m_ported;   // "http://127.0.0.1:PORT/", once the port is known
    int m_connections = 0; // connections seen so far, to number them
    std::function<void(const SandboxRequest &)> m_afterRequest;
    bool m_consoleLog = false;
};
