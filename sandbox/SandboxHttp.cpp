#include "sandbox/SandboxHttp.h"

#include <QHttpServerRequest>
#include <QJsonDocument>

QJsonObject SandboxRequest::json() const {
    return QJsonDocument::fromJson(body).object();
}

bool SandboxRequest::hasParam(const QString &name) const {
    return query.hasQueryItem(name) || json().contains(name);
}

QString SandboxRequest::param(const QString &name) const {
    if (query.hasQueryItem(name))
        return query.queryItemValue(name, QUrl::FullyDecoded);
    const QJsonValue v = json().value(name);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toInteger(qint64(v.toDouble())));
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

SandboxReply::SandboxReply(QHttpServerResponder &&responder)
    : m_state(std::make_shared<State>(State{std::move(responder), false})) {}

void SandboxReply::send(const QByteArray &body, const QByteArray &contentType, int status) {
    if (m_state->sent)
        return;
    m_state->sent = true;
    m_state->responder.write(body, contentType, QHttpServerResponder::StatusCode(status));
}

QTcpSocket *SandboxReply::socket() const {
    return m_state->responder.socket();
}

void SandboxReply::sendJson(const QJsonObject &object, int status) {
    send(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json", status);
}

QJsonObject Envelope::ok(const QJsonValue &data) {
    return QJsonObject{{"error", 0}, {"msg", ""}, {"show", false}, {"data", data}};
}

QJsonObject Envelope::error(int code, const QString &msg, bool show) {
    return QJsonObject{{"error", code}, {"msg", msg}, {"show", show}};
}

SandboxHttp::SandboxHttp(QObject *parent) : QAbstractHttpServer(parent) {}

void SandboxHttp::route(const QString &path, Handler handler) {
    m_routes.insert(path, std::move(handler));
}

void SandboxHttp::routePrefix(const QString &prefix, Handler handler) {
    m_prefixRoutes.insert(prefix, std::move(handler));
}

bool SandboxHttp::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    SandboxRequest req;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        req.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        req.method = "POST";
        break;
    case QHttpServerRequest::Method::Put:
        req.method = "PUT";
        break;
    case QHttpServerRequest::Method::Delete:
        req.method = "DELETE";
        break;
    case QHttpServerRequest::Method::Patch:
        req.method = "PATCH";
        break;
    case QHttpServerRequest::Method::Head:
        req.method = "HEAD";
        break;
    default:
        req.method = "OTHER";
        break;
    }
    req.path = request.url().path(QUrl::FullyDecoded);
    req.query = request.query();
    for (const auto &[name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    req.body = request.body();

    Handler handler = m_routes.value(req.path);
    if (!handler) {
        for (auto it = m_prefixRoutes.cend(); it != m_prefixRoutes.cbegin();) {
            --it; // reverse order: a longer prefix sorts after its shorter ones
            if (req.path.startsWith(it.key())) {
                handler = it.value();
                break;
            }
        }
    }
    if (!handler)
        return false;
    handler(req, SandboxReply(makeResponder(request, socket)));
    return true;
}

void SandboxHttp::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    SandboxReply reply(makeResponder(request, socket));
    reply.sendJson(Envelope::error(404, QStringLiteral("no such path"), false));
}
