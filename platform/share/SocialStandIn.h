#pragma once

#include "platform/share/ShareService.h"

#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// A backend of the share service that plays WeChat, QQ and Weibo on a desktop: all three count as
// installed; a login asks in an in-window sheet ("授权" / "取消") and then fetches the account and
// the platform's profile from a stand-in service ("/social/authorize" {platform}).
class SocialStandIn : public SocialBackend {
public:
    static constexpr int kNetworkFailure = 2010;

    explicit SocialStandIn(const QUrl &serviceBase);
    ~SocialStandIn() override;

    bool isInstalled(App app) const override;
    void authorize(const QString &platformName, QWidget *presenter, AuthorizeCompletion completion) override;
    // Hands the post to the stand-in ("/social/share"), which keeps it and answers the code.
    void post(const QString &platformName, const QVariantMap &content, PostCompletion completion) override;

    // The sheet's title for a platform name.
    static QString sheetTitle(const QString &platformName);
    // The answer of "/social/authorize" read as a response and an account.
    static std::pair<SocialLoginResponse, std::optional<SocialAccount>>
    readAnswer(const QString &platformName, const QJsonObject &data);

private:
    static void fetch(QNetworkAccessManager *network, const QUrl &base, const QString &platformName,
                      AuthorizeCompletion completion);

    QUrl m_base;
    QPointer<QNetworkAccessManager> m_network;
};
