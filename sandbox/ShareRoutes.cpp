// The outside apps' share posts. "/social/share" takes what a WeChat, QQ or Weibo post would carry
// ({platform, text, url, title, image_url, has_image}) and answers the share library's response
// code: 200, or what "/sandbox/social/share/next" {code} set for the next post. The request log
// keeps every post.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

namespace {
const QString kSection = QStringLiteral("social_share");
}

void installShareRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    http.route(QStringLiteral("/social/share"), [&server](const SandboxRequest &req, SandboxReply reply) {
        if (!QStringList{"wxsession", "wxtimeline", "qq", "sina"}.contains(
                req.param(QStringLiteral("platform")))) {
            reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("platform")));
            return;
        }
        SandboxState &state = SandboxState::of(server);
        QJsonObject next = state.section(kSection);
        const qint64 code = next.value(QLatin1String("code")).toInteger(200);
        next.remove(QStringLiteral("code"));
        state.setSection(kSection, next);
        reply.sendJson(Envelope::ok(QJsonObject{{"code", code}}));
    });
    http.route(QStringLiteral("/sandbox/social/share/next"), [&server](const SandboxRequest &req,
                                                                       SandboxReply reply) {
        bool ok = false;
        const int code = req.param(QStringLiteral("code")).toInt(&ok);
        if (!ok) {
            reply.sendJson(Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("code")));
            return;
        }
        SandboxState &state = SandboxState::of(server);
        QJsonObject next = state.section(kSection);
        next.insert(QStringLiteral("code"), code);
        state.setSection(kSection, next);
        reply.sendJson(Envelope::ok());
    });
}
