#pragma once

#include "platform/share/WXApi.h"

#include <QObject>
#include <QPointer>

// Receives the code of a WeChat authorisation.
class WeiXinDelegate {
public:
    virtual ~WeiXinDelegate() = default;
    virtual void responseReq(const QString &code) = 0;
};

// The process-wide wrapper around the WeChat client library: installed check, install page,
// registration, open-address hand-back and WeChat's own authorisation round trip. Each request
// carries a fresh random state, and a response whose state is not the pending request's is ignored.
class WeiXinCtr : public QObject, public WXApiDelegate {
    Q_OBJECT
public:
    static WeiXinCtr &instance();

    bool isInstallApp() const;
    void installApp();
    bool isAppSupportApi() const;
    QString appSupportMaxApiVersion() const { return {}; }
    bool openApp();
    // Registers under the WeChat application id of the share configuration.
    bool registerApp();
    bool handleOpenURL(const QUrl &url);

    void onReq(const QUrl &) override {}
    void onResp(const WXBaseResp &resp) override;

    // The delegate is held weakly: its QObject side must outlive it being told (a QPointer checks).
    void sendAuthRequestWithCallBackDelegate(QObject *owner, WeiXinDelegate *delegate);

    QString pendingStateForTesting() const { return m_state; }

private:
    WeiXinCtr() = default;

    QPointer<QObject> m_delegateOwner;
    WeiXinDelegate *m_delegte = nullptr;
    QString m_state;
};
