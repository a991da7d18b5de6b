// The stand-in service's system calls: the version check and illegal-content reports.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

namespace {

// The build number of a version text "i-<short version>-<build>"; -1 when it is not one.
qint64 buildOf(const QByteArray &versionText) {
    const QList<QByteArray> parts = versionText.split('-');
    if (parts.size() != 3 || parts[0] != "i")
        return -1;
    bool ok = false;
    const qint64 build = parts[2].toLongLong(&ok);
    return ok ? build : -1;
}

} // namespace

void installSystemRoutes(SandboxServer &server) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    SandboxHttp &http = server.http();

    // Asks for an upgrade when the client's build is older than the latest one; a build below
    // the minimum is no longer supported. The check is a POST without a body.
    http.route(QStringLiteral("/system/check/upgrade"), [](const SandboxRequest &rq, SandboxReply reply) {
        if (rq.method != "POST" || !SandboxSessions::hasDeviceHeaders(rq))
            return reply.sendJson(
                Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
        const qint64 build = buildOf(rq.header("X-ZORV-V"));
        if (build < 0)
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("版本号错误")));
        const QJsonObject info = SandboxServer::sampleData(QStringLiteral("upgrade")).toObject();
        const qint64 latest = info.value("last_build").toInteger();
        QJsonObject data{{"last_version", info.value("last_version")},
                         {"need_upgrade", build < latest},
                         {"unsupported", build < info.value("min_build").toInteger()}};
        if (build < latest) {
            data.insert("message", info.value("message"));
            data.insert("desc", info.value("desc"));
            data.insert("download", info.value("download"));
        }
        reply.sendJson(Envelope::ok(data));
    });

    http.route(QStringLiteral("/system/feedback/reportIllegal"), [&sessions](const SandboxRequest &rq,
                                                                             SandboxReply reply) {
        // A report may come from a logged-out viewer; a token that is sent must be valid.
        SandboxSessions::User *user = nullptr;
        if (const auto refusal = sessions.refuseVisitorCall(rq, user))
            return reply.sendJson(*refusal);
        bool ok = false;
        const qint64 type = rq.param("type").toLongLong(&ok);
        const QJsonObject params = rq.json();
        const bool hasTargetType = params.contains("target_type");
        const qint64 targetType = rq.param("target_type").toLongLong();
        const bool typeFitsTarget = !hasTargetType || (targetType == 1 && type >= 1 && type <= 4) ||
                                    (targetType == 2 && type >= 5 && type <= 7);
        if (!ok || type < 1 || type > 7 || !typeFitsTarget ||
            (hasTargetType && rq.param("target_id").isEmpty()))
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("举报参数错误")));
        sessions.addReport({user ? user->id : QString(), params});
        reply.sendJson(Envelope::ok());
    });
}
