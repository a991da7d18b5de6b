#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>

void installDiscoveryRoutes(SandboxServer &server) {
    server.http().route(QStringLiteral("/api/hotwar"), [](const SandboxRequest &, SandboxReply reply) {
        const QJsonArray rooms = SandboxServer::sampleData(QStringLiteral("rooms")).toArray();
        QJsonObject env = Envelope::ok(QJsonObject{{"list", rooms}});
        env.insert("offset", 0);
        env.insert("count", rooms.size());
        env.insert("size", rooms.size());
        reply.sendJson(env);
    });
}
