#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>

#include <functional>
#include <memory>

// One request as the stand-in service's handlers see it.
struct SandboxRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded, without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const; // the body as a JSON object (empty when it is not one)
    // A parameter from the query string, else from a JSON body, as text.
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
};

// A reply that can be sent now or later (slow replies); the first send wins.
class SandboxReply {
public:
    explicit SandboxReply(QHttpServerResponder &&responder);
    void send(const QByteArray &body, const QByteArray &contentType = "application/json", int status = 200);
    void sendJson(const QJsonObject &object, int status = 200);
    void sendEnvelope(const QJsonObject &envelope) { sendJson(envelope); }
    bool sent() const { return m_state->sent; }
    // The connection, for replies that stream (live video). Guard it with a QPointer when kept:
    // the server deletes it once the peer has gone.
    QTcpSocket *socket() const;

private:
    struct State {
        QHttpServerResponder responder;
        bool sent = false;
    };
    std::shared_ptr<State> m_state;
};

// The service's response envelope: {"error", "msg", "show", "data", ...}.
namespace Envelope {
QJsonObject ok(const QJsonValue &data = QJsonValue(QJsonObject()));
QJsonObject error(int code, const QString &msg, bool show = true);
} // namespace Envelope

// HTTP front of the stand-in service: exact-path routes, each answering through a reply
// that may be kept for later. Unknown paths get an envelope error, never a crash.
class SandboxHttp : public QAbstractHttpServer {
public:
    using Handler = std::function<void(const SandboxRequest &, SandboxReply)>;

    explicit SandboxHttp(QObject *parent = nullptr);

    void route(const QString &path, Handler handler);
    // A handler for every path that starts with prefix (longest prefix wins over shorter ones;
    // exact routes win over prefixes).
    void routePrefix(const QString &prefix, Handler handler);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHash<QString, Handler> m_routes;
    QMap<QString, Handler> m_prefixRoutes;
};
