/*
 * Passes calls through to the WeChat library and tracks one pending authorisation: sending stores
 * the delegate, its owner and a random state, and onResp matches the answer against that state.
 */
#include "usercentre/WeiXinCtr.h"

#include "app/util/StringUtil.h"
#include "app/util/ZVDesktopOpener.h"
#include "platform/share/ShareService.h"

WeiXinCtr &WeiXinCtr::instance() {
    // A function-local static: concurrent first calls make one instance.
    static WeiXinCtr ctr;
    return ctr;
}

bool WeiXinCtr::isInstallApp() const {
    return WXApi::isWXAppInstalled();
}

void WeiXinCtr::installApp() {
    ZVDesktopOpener::open(QUrl(WXApi::getWXAppInstallUrl()));
}

bool WeiXinCtr::isAppSupportApi() const {
    return WXApi::isWXAppSupportApi();
}

bool WeiXinCtr::openApp() {
    return WXApi::openWXApp();
}

bool WeiXinCtr::registerApp() {
    const auto wechat = ShareService::shared().registration(ShareService::Platform::WeChat);
    return WXApi::registerApp(wechat ? wechat->appId : QString());
}

bool WeiXinCtr::handleOpenURL(const QUrl &url) {
    return WXApi::handleOpenURL(url, this);
}

void WeiXinCtr::onResp(const WXBaseResp &resp) {
    if (resp.kind != WXBaseResp::Kind::Auth)
        return;
    // Only the answer to the pending request counts; one from another request is no answer.
    if (m_state.isEmpty() || resp.state != m_state)
        return;
    // A destroyed owner makes the QPointer null, so its delegate is not called. The pending fields
    // are cleared before the call, so a request started inside responseReq keeps its own state.
    WeiXinDelegate *delegate = m_delegateOwner ? m_delegte : nullptr;
    m_delegte = nullptr;
    m_delegateOwner = nullptr;
    m_state.clear();
    if (delegate)
        delegate->responseReq(resp.code);
}

void WeiXinCtr::sendAuthRequestWithCallBackDelegate(QObject *owner, WeiXinDelegate *delegate) {
    m_delegateOwner = owner;
    m_delegte = delegate;
    // A second request overwrites the first, whose late answer then fails the state check.
    m_state = StringUtil::randomStringWithLength(16);
    WXApi::sendAuthReq(QStringLiteral("snsapi_userinfo"), m_state, this, this);
}
