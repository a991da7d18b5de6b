// The stand-in service's mobile web pages: small HTML pages the in-app browser opens.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/WebPageLog.h"

#include <QFile>

namespace {

QByteArray page(const QString &name) {
    QFile f(QStringLiteral(":/sandbox/data/web/%1.html").arg(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr auto kHtml = "text/html; charset=utf-8";

} // namespace

WebPageLog &WebPageLog::of(SandboxServer &server) {
    auto *log = server.findChild<WebPageLog *>(QString(), Qt::FindDirectChildrenOnly);
    return log ? *log : *new WebPageLog(&server);
}

void WebPageLog::record(const QString &path, const QMap<QByteArray, QByteArray> &headers) {
    if (m_entries.size() >= kMaxEntries)
        m_entries.removeFirst();
    m_entries.append({path, headers});
    emit recorded();
}

void installWebPageRoutes(SandboxServer &server) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    WebPageLog &log = WebPageLog::of(server);
    SandboxHttp &http = server.http();

    for (const char *const fileName : {"about", "agreement", "tasks"}) {
        const QString name = QString::fromLatin1(fileName);
        http.route(QLatin1Char('/') + name, [&log, name](const SandboxRequest &rq, SandboxReply reply) {
            log.record(rq.path, rq.headers);
            reply.send(page(name), kHtml);
        });
    }
    // The home page of the mobile site is the about page.
    http.route(QStringLiteral("/"), [&log](const SandboxRequest &rq, SandboxReply reply) {
        log.record(rq.path, rq.headers);
        reply.send(page(QStringLiteral("about")), kHtml);
    });
    // The income page is the logged-in user's own: without a valid token it is refused.
    http.route(QStringLiteral("/income"), [&log, &sessions](const SandboxRequest &rq, SandboxReply reply) {
        log.record(rq.path, rq.headers);
        const SandboxSessions::User *user = sessions.authenticatedUser(rq);
        if (!user)
            return reply.send(page(QStringLiteral("login-required")), kHtml, 401);
        QByteArray html = page(QStringLiteral("income"));
        html.replace("%CASH%", QByteArray::number(user->cash));
        html.replace("%GOLDS%", QByteArray::number(user->golds));
        reply.send(html, kHtml);
    });
}
