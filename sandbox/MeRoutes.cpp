// The stand-in service's calls of the me tab: feedback and system messages.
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
constexpr qint64 kMaxMessages = 5000;

} // namespace

QJsonArray sandboxFeedback(SandboxServer &server) {
    // A missing "items" value reads as an empty array, so the first submission needs no special
    // case.
    return SandboxState::of(server).section(QStringLiteral("feedback")).value("items").toArray();
}

void installMeRoutes(SandboxServer &server) {
    // The handlers keep references to sessions and server, which must therefore outlive the
    // routes.
    SandboxSessions &sessions = SandboxSessions::of(server);
    SandboxHttp &http = server.http();

    // Anyone may send feedback; a token that is sent must be valid. The contact number travels as
    // "title".
    http.route(QStringLiteral("/api/feedback/submit"), [&server, &sessions](const SandboxRequest &rq,
                                                                            SandboxReply reply) {
        // May still be null after the check has passed, which is how an anonymous sender shows;
        // the entry then stores a JSON null as acc_id.
        SandboxSessions::User *user = nullptr;
        if (const auto refusal = sessions.refuseVisitorCall(rq, user))
            return reply.sendJson(*refusal);
        static const QRegularExpression phone(QStringLiteral("^1[0-9]{10}$"));
        const QString title = rq.param("title");
        const QString content = rq.param("content");
        if (!phone.match(title).hasMatch())
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("手机号码不正确")));
        // size() counts UTF-16 units; exactly 2000 is still accepted.
        if (content.isEmpty() || content.size() > kMaxFeedbackLength)
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("反馈内容不正确")));
        QJsonArray items = sandboxFeedback(server);
        items.append(QJsonObject{{"acc_id", user ? QJsonValue(user->id) : QJsonValue()},
                                 {"title", title},
                                 {"content", content},
                                 {"time", QDateTime::currentSecsSinceEpoch()}});
        // New entries go to the end, so the front is the oldest: storing the 201st drops the
        // first.
        while (items.size() > kMaxFeedback)
            items.removeFirst();
        // The array read above is a copy, so the change lasts only once the whole section is
        // written back.
        SandboxState::of(server).setSection(QStringLiteral("feedback"), QJsonObject{{"items", items}});
        QJsonObject answer = Envelope::ok();
        answer.insert("msg", QStringLiteral("感谢您的反馈，我们会尽快答复"));
        reply.sendJson(answer);
    });

    // The system messages: the sample dozen (sandbox/data/messages.json) with their times counted
    // back from now. After "/sandbox/messages" {"count": N} the list is N long, more made from the
    // samples an hour apart; {"count": -1} brings the dozen back.
    http.route(QStringLiteral("/system/message/getList"), [&server, &sessions](const SandboxRequest &rq,
                                                                               SandboxReply reply) {
        SandboxSessions::User *user = nullptr;
        if (const auto refusal = sessions.refuseVisitorCall(rq, user))
            return reply.sendJson(*refusal);
        const QJsonArray samples =
            SandboxServer::sampleData(QStringLiteral("messages")).toObject().value("messages").toArray();
        const QJsonValue stored = SandboxState::of(server).section(QStringLiteral("messages")).value("count");
        // isDouble() also holds for integers in Qt's JSON. Without a stored count, as after a
        // reset, the length falls back to the number of samples; a stored 0 gives an empty list.
        const qint64 count = stored.isDouble() ? stored.toInteger() : samples.size();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QJsonArray list;
        // The isEmpty() test also keeps the modulo in the body from dividing by zero.
        for (qint64 i = 0; i < count && !samples.isEmpty(); ++i) {
            QJsonObject message = samples.at(i % samples.size()).toObject();
            // take() reads the age and removes the field, so the client does not see it.
            qint64 age = message.take("age_s").toInteger();
            // Copies past the samples need ids of their own and a growing age. With twelve
            // samples, i = 12 reuses sample 0 under id "9013" and is 12 * 3600 = 43200 seconds
            // older than it.
            if (i >= samples.size()) {
                message.insert("id", QString::number(9001 + i));
                message.insert("isNew", false);
                age += i * 3600;
            }
            message.insert("created_time", double(now - age));
            message.insert("created_at", QDateTime::fromSecsSinceEpoch(now - age).toString(Qt::ISODate));
            list.append(message);
        }
        reply.sendJson(Envelope::ok(QJsonObject{{"system_message_list", list}}));
    });
    http.route(QStringLiteral("/sandbox/messages"), [&server](const SandboxRequest &rq, SandboxReply reply) {
        bool ok = false;
        const qint64 count = rq.param("count").toLongLong(&ok);
        // toLongLong also reports failure for a missing or non-numeric count, so only whole
        // numbers from -1 to 5000 pass. The error text repeats the limit and must change with
        // kMaxMessages.
        if (!ok || count < -1 || count > kMaxMessages)
            return reply.sendJson(
                Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("count: -1 to 5000")), 400);
        // An empty section removes the count, which getList reads as a return to the default
        // length.
        SandboxState::of(server).setSection(QStringLiteral("messages"),
                                            count < 0 ? QJsonObject() : QJsonObject{{"count", count}});
        reply.sendJson(Envelope::ok());
    });
}
