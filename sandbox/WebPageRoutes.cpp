// The stand-in service's mobile web pages: small HTML pages the in-app browser opens, and the pages
// behind every other web address its replies hand out: the home screen's banner and ads, shared
// rooms and anchors, game and app downloads.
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

// A page of one heading and one line, both plain text.
QByteArray plainPage(const QString &title, const QString &line) {
    const QString t = title.toHtmlEscaped();
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>%1</title>\n<style>body{font-family:sans-serif;margin:16px;color:#333}</style>"
               "</head>\n<body>\n<h1>%1</h1>\n<p>%2</p>\n</body>\n</html>\n")
        .arg(t, line.toHtmlEscaped())
        .toUtf8();
}

// What a shared room or anchor address shows: the share's own title and line.
std::optional<QByteArray> sharePage(SandboxServer &server, const QString &path) {
    static const QString room = QStringLiteral("/share/room/");
    static const QString anchor = QStringLiteral("/share/anchor/");
    if (path.startsWith(room)) {
        const std::optional<QJsonObject> r = sampleRoom(path.mid(room.size()));
        if (!r)
            return std::nullopt;
        return plainPage(r->value(QLatin1String("title")).toString(),
                         r->value(QLatin1String("nick_name")).toString() + QStringLiteral("正在直播"));
    }
    if (path.startsWith(anchor)) {
        const std::optional<QJsonObject> share = anchorShareJson(server, path.mid(anchor.size()));
        if (!share)
            return std::nullopt;
        return plainPage(share->value(QLatin1String("title")).toString(),
                         share->value(QLatin1String("subtitle")).toString());
    }
    return std::nullopt;
}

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

    // Paths and their pages: the mobile site's, then the home screen's banner and ads.
    const std::pair<const char *, const char *> pages[] = {
        {"/about", "about"},
        {"/agreement", "agreement"},
        {"/tasks", "tasks"},
        {"/events/spring", "event-spring"},
        {"/events/live", "event-live"},
        {"/gifts", "gifts"},
    };
    for (const auto &[path, fileName] : pages) {
        const QString name = QString::fromLatin1(fileName);
        http.route(QString::fromLatin1(path), [&log, name](const SandboxRequest &rq, SandboxReply reply) {
            log.record(rq.path, rq.headers);
            reply.send(page(name), kHtml);
        });
    }
    http.routePrefix(
        QStringLiteral("/share/"), [&log, &server](const SandboxRequest &rq, SandboxReply reply) {
            log.record(rq.path, rq.headers);
            if (const std::optional<QByteArray> html = sharePage(server, rq.path))
                return reply.send(*html, kHtml);
            reply.send(plainPage(QStringLiteral("分享已失效"), QStringLiteral("这个直播间或主播不存在。")),
                       kHtml, 404);
        });
    // Where a download address leads (a game's, the app's own): a page saying what would be
    // downloaded.
    http.routePrefix(QStringLiteral("/download/"), [&log](const SandboxRequest &rq, SandboxReply reply) {
        log.record(rq.path, rq.headers);
        reply.send(
            plainPage(QStringLiteral("下载"), QStringLiteral("%1 的下载会从这里开始。")
                                                  .arg(rq.path.mid(QStringLiteral("/download/").size()))),
            kHtml);
    });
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
