#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QJsonDocument>
#include <QTimer>

#include <memory>
#include <vector>

// Diagnostic endpoints the client's HTTP layer is tested against: an echo of what arrived,
// a reply with any status, envelope or raw body, and a reply that comes late or never.
void installApiRoutes(SandboxServer &server) {
    server.http().route(QStringLiteral("/debug/echo"), [](const SandboxRequest &req, SandboxReply reply) {
        QJsonObject headers;
        for (auto it = req.headers.cbegin(); it != req.headers.cend(); ++it)
            headers.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
        QJsonObject query;
        for (const auto &item : req.query.queryItems(QUrl::FullyDecoded))
            query.insert(item.first, item.second);
        reply.sendJson(Envelope::ok(QJsonObject{{"method", QString::fromLatin1(req.method)},
                                                {"path", req.path},
                                                {"query", query},
                                                {"headers", headers},
                                                {"body", QString::fromUtf8(req.body)}}));
    });

    // status: HTTP status (default 200); envelope: JSON text sent as the body; raw: a body
    // sent as plain text.
    server.http().route(QStringLiteral("/debug/reply"), [](const SandboxRequest &req, SandboxReply reply) {
        const int status =
            req.hasParam(QStringLiteral("status")) ? req.param(QStringLiteral("status")).toInt() : 200;
        if (req.hasParam(QStringLiteral("raw"))) {
            reply.send(req.param(QStringLiteral("raw")).toUtf8(), "text/plain", status);
            return;
        }
        reply.send(req.param(QStringLiteral("envelope")).toUtf8(), "application/json", status);
    });

    // ms: answer that many milliseconds later; without it, never answer while the server runs.
    auto held = std::make_shared<std::vector<SandboxReply>>();
    QObject *context = &server;
    server.http().route(
        QStringLiteral("/debug/slow"), [held, context](const SandboxRequest &req, SandboxReply reply) {
            if (!req.hasParam(QStringLiteral("ms"))) {
                held->push_back(reply);
                return;
            }
            QTimer::singleShot(req.param(QStringLiteral("ms")).toInt(), context, [reply]() mutable {
                reply.sendJson(Envelope::ok(QJsonObject{{"slow", true}}));
            });
        });
}
