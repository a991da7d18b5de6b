// The stand-in service's calls of the me tab: feedback.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

constexpr qsizetype kMaxFeedback = 200; // the newest kept, so a long demo stays small
constexpr qsizetype kMaxFeedbackLength = 2000;

} // namespace

QJsonArray sandboxFeedback(SandboxServer &server) {
    return SandboxState::of(server).section(QStringLiteral("feedback")).value("items").toArray();
}

void installMeRoutes(SandboxServer &server) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    SandboxHttp &http = server.http();

    // Anyone may send feedback; a token that is sent must be valid. The contact number travels as
    // "title".
    http.route(QStringLiteral("/api/feedback/submit"), [&server, &sessions](const SandboxRequest &rq,
                                                                            SandboxReply reply) {
        SandboxSessions::User *user = nullptr;
        if (const auto refusal = sessions.refuseVisitorCall(rq, user))
            return reply.sendJson(*refusal);
        static const QRegularExpression phone(QStringLiteral("^1[0-9]{10}$"));
        const QString title = rq.param("title");
        const QString content = rq.param("content");
        if (!phone.match(title).hasMatch())
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("手机号码不正确")));
        if (content.isEmpty() || content.size() > kMaxFeedbackLength)
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("反馈内容不正确")));
        QJsonArray items = sandboxFeedback(server);
        items.append(QJsonObject{{"acc_id", user ? QJsonValue(user->id) : QJsonValue()},
                                 {"title", title},
                                 {"content", content},
                                 {"time", QDateTime::currentSecsSinceEpoch()}});
        while (items.size() > kMaxFeedback)
            items.removeFirst();
        SandboxState::of(server).setSection(QStringLiteral("feedback"), QJsonObject{{"items", items}});
        QJsonObject answer = Envelope::ok();
        answer.insert("msg", QStringLiteral("感谢您的反馈，我们会尽快答复"));
        reply.sendJson(answer);
    });
}
