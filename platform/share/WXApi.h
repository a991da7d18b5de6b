#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// The WeChat client library as far as the app uses it. WeChat itself is played by the share
// service's backend: it is installed when the backend says so, and an authorisation request comes
// back, as from the app, through an address "<app id>://oauth?code=...&state=...".
struct WXBaseResp {
    enum class Kind { Auth, Other };
    Kind kind = Kind::Other;
    int errCode = 0;
    QString code;  // authorisation responses: the code
    QString state; // authorisation responses: the request's state, echoed
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const QUrl &) {}
    virtual void onResp(const WXBaseResp &resp) = 0;
};

namespace WXApi {

bool registerApp(const QString &appId);
QString registeredAppId();
bool isWXAppInstalled();
bool isWXAppSupportApi();
QString getWXAppInstallUrl();
bool openWXApp();
// An address WeChat opened the app with: its response goes to the delegate. Answers whether the
// address was WeChat's.
bool handleOpenURL(const QUrl &url, WXApiDelegate *delegate);
// Sends an authorisation request; WeChat answers later through handleOpenURL on the delegate,
// which must still exist then (the context object guards it).
bool sendAuthReq(const QString &scope, const QString &state, QObject *context, WXApiDelegate *delegate);

} // namespace WXApi
