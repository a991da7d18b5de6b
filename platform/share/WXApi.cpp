/*
 * Plays the WeChat client calls on top of ShareService's install check and one stored app id. An
 * authorisation request builds its own reply address and queues it for handleOpenURL(), so the
 * delegate is reached by the same path as for an address opened from outside. registerApp() with a
 * non-empty id must come first, or both calls answer false.
 */
#include "platform/share/WXApi.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/share/ShareService.h"

#include <QRandomGenerator>
#include <QUrlQuery>

namespace WXApi {

namespace {
QString &appId() {
    static QString id;
    return id;
}
} // namespace

bool registerApp(const QString &id) {
    appId() = id;
    return !id.isEmpty();
}

QString registeredAppId() {
    return appId();
}

bool isWXAppInstalled() {
    return ShareService::shared().isInstalled(ShareService::Platform::WeChat);
}

bool isWXAppSupportApi() {
    return isWXAppInstalled();
}

QString getWXAppInstallUrl() {
    return QStringLiteral("https://weixin.qq.com/");
}

bool openWXApp() {
    return isWXAppInstalled();
}

bool handleOpenURL(const QUrl &url, WXApiDelegate *delegate) {
    // QUrl keeps schemes in lower case and this comparison is case-sensitive, so the registered id
    // must be lower case to match.
    if (appId().isEmpty() || url.scheme() != appId())
        return false;
    const QUrlQuery query(url);
    WXBaseResp resp;
    if (url.host() == QLatin1String("oauth")) {
        resp.kind = WXBaseResp::Kind::Auth;
        resp.code = query.queryItemValue(QStringLiteral("code"));
        resp.state = query.queryItemValue(QStringLiteral("state"));
        resp.errCode = resp.code.isEmpty() ? -2 : 0;
    }
    if (delegate)
        delegate->onResp(resp);
    return true;
}

bool sendAuthReq(const QString &, const QString &state, QObject *context, WXApiDelegate *delegate) {
    if (!isWXAppInstalled() || appId().isEmpty())
        return false;
    QUrl reply;
    reply.setScheme(appId());
    reply.setHost(QStringLiteral("oauth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), QString::number(QRandomGenerator::system()->generate64(), 16));
    query.addQueryItem(QStringLiteral("state"), state);
    reply.setQuery(query);
    QPointer<QObject> guard(context);
    // The delegate is a raw pointer, so it is used only while the context object lives; a null
    // context gets no answer.
    DelayedCalls::onMain(context, [guard, reply, delegate] {
        if (guard)
            handleOpenURL(reply, delegate);
    });
    return true;
}

} // namespace WXApi
