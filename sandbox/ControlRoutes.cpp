// Test controls every test of a client area uses: the request log and the fault table.
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>

namespace {

QJsonObject faultList(const SandboxFaults &faults) {
    QJsonArray list;
    for (const SandboxFaults::Fault &f : faults.active())
        list.append(f.toJson());
    return QJsonObject{{"faults", list}};
}

} // namespace

void installControlRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    SandboxRequestLog &log = http.requestLog();
    SandboxFaults &faults = http.faults();

    // GET: the logged requests, oldest first (?path= keeps one path's); DELETE empties the log.
    http.route(QStringLiteral("/sandbox/requests"), [&log](const SandboxRequest &rq, SandboxReply reply) {
        if (rq.method == "DELETE") {
            log.clear();
            return reply.sendJson(Envelope::ok());
        }
        QJsonArray list;
        for (const SandboxRequestLog::Entry &e :
             log.entries(rq.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded)))
            list.append(e.toJson());
        reply.sendJson(Envelope::ok(QJsonObject{{"requests", list}}));
    });
    http.route(QStringLiteral("/sandbox/requests/clear"), [&log](const SandboxRequest &, SandboxReply reply) {
        log.clear();
        reply.sendJson(Envelope::ok());
    });

    // POST {path, kind, code?, message?, status?, ms?, bytesPerSecond?, count?} adds a fault; GET
    // lists them; DELETE clears them all.
    http.route(QStringLiteral("/sandbox/fault"), [&faults](const SandboxRequest &rq, SandboxReply reply) {
        if (rq.method == "DELETE") {
            faults.clear();
            return reply.sendJson(Envelope::ok(faultList(faults)));
        }
        if (rq.method == "POST") {
            QString problem;
            const auto fault = SandboxFaults::Fault::fromRequest(rq, &problem);
            if (!fault)
                return reply.sendJson(Envelope::error(100001, problem), 400);
            faults.add(*fault);
        }
        reply.sendJson(Envelope::ok(faultList(faults)));
    });
    http.route(QStringLiteral("/sandbox/fault/clear"), [&faults](const SandboxRequest &, SandboxReply reply) {
        faults.clear();
        reply.sendJson(Envelope::ok(faultList(faults)));
    });
}
