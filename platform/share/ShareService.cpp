/*
 * Routes shares and logins to whichever backend is set and remembers the account of a successful
 * login. A platform name is first mapped to its app by appOf(), and the backend is called only
 * when that app is known and installed; otherwise a "not available" answer is queued through
 * DelayedCalls. The backend must therefore be set before the first share or login that should
 * reach an app. SocialAccount's JSON conversion stands apart from this flow and works on plain
 * values.
 */
#include "platform/share/ShareService.h"

#include "platform/foundation/DelayedCalls.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

// An invalid date becomes JSON null, which dateOf() turns back into an invalid date. The fraction
// keeps the milliseconds: 1500 ms is written as 1.5.
QJsonValue secondsOf(const QDateTime &date) {
    return date.isValid() ? QJsonValue(double(date.toMSecsSinceEpoch()) / 1000.0) : QJsonValue();
}

// Null, missing and text values all fail isDouble() and give an invalid date.
QDateTime dateOf(const QJsonValue &value) {
    return value.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble() * 1000.0)) : QDateTime();
}

} // namespace

QJsonObject SocialAccount::toJson() const {
    return {{"platformName", platformName},
            {"userName", userName},
            {"usid", usid},
            {"iconURL", iconURL},
            {"accessToken", accessToken},
            {"accessSecret", accessSecret},
            {"profileURL", profileURL},
            {"isFirstOauth", isFirstOauth},
            {"openId", openId},
            {"expirationDate", secondsOf(expirationDate)},
            {"refreshDate", secondsOf(refreshDate)},
            {"refreshToken", refreshToken},
            {"unionId", unionId},
            {"appId", appId},
            {"permissions", QJsonArray::fromStringList(permissions)}};
}

// A missing key, or a value of another JSON type, leaves its field empty, false or an invalid
// date, so a partial record yields a partial account and not an error.
SocialAccount SocialAccount::fromJson(const QJsonObject &o) {
    SocialAccount a;
    a.platformName = o.value("platformName").toString();
    a.userName = o.value("userName").toString();
    a.usid = o.value("usid").toString();
    a.iconURL = o.value("iconURL").toString();
    a.accessToken = o.value("accessToken").toString();
    a.accessSecret = o.value("accessSecret").toString();
    a.profileURL = o.value("profileURL").toString();
    a.isFirstOauth = o.value("isFirstOauth").toBool();
    a.openId = o.value("openId").toString();
    a.expirationDate = dateOf(o.value("expirationDate"));
    a.refreshDate = dateOf(o.value("refreshDate"));
    a.refreshToken = o.value("refreshToken").toString();
    a.unionId = o.value("unionId").toString();
    a.appId = o.value("appId").toString();
    for (const QJsonValue &p : o.value("permissions").toArray())
        a.permissions << p.toString();
    return a;
}

ShareService &ShareService::shared() {
    static ShareService service;
    return service;
}

void ShareService::setPlatform(Platform platform, const Registration &registration) {
    m_platforms.insert(platform, registration);
}

std::optional<ShareService::Registration> ShareService::registration(Platform platform) const {
    const auto it = m_platforms.constFind(platform);
    if (it == m_platforms.cend())
        return std::nullopt;
    return *it;
}

bool ShareService::handleOpenURL(const QUrl &url) {
    m_lastOfferedUrl = url;
    return false;
}

void ShareService::setSocialBackend(std::shared_ptr<SocialBackend> backend) {
    m_backend = std::move(backend);
    // The accounts came from logins through the previous backend, so they go with it, even when
    // the new backend is null.
    m_accounts.clear();
}

bool ShareService::isInstalled(Platform platform) const {
    return m_backend && m_backend->isInstalled(platform);
}

std::optional<ShareService::Platform> ShareService::appOf(const QString &platformName) {
    if (platformName == kWechatSession || platformName == kWechatTimeline)
        return Platform::WeChat;
    if (platformName == kSina)
        return Platform::Weibo;
    if (platformName == kQQ || platformName == kQzone)
        return Platform::QQ;
    return std::nullopt;
}

ShareService::Error ShareService::notAvailable() {
    return {kErrorDomain, kErrorNotAvailable, kNotAvailableMessage};
}

// A backend that does not override post() answers here with 2008, which shareToPlatform() hands on
// as an Error with that code. With an empty completion nothing is scheduled.
void SocialBackend::post(const QString &, const QVariantMap &, PostCompletion completion) {
    if (completion)
        DelayedCalls::onMain(QCoreApplication::instance(), [completion = std::move(completion)] {
            completion(ShareService::kResponseNotAvailable);
        });
}

void ShareService::shareToPlatform(const QString &platformName, const QVariantMap &content,
                                   ShareCompletion completion) {
    const std::optional<Platform> app = appOf(platformName);
    if (m_backend && app && m_backend->isInstalled(*app)) {
        // The backend's integer code becomes an optional error: 200 gives nullopt, while 2009
        // gives an Error with code 2009 and an empty message.
        m_backend->post(platformName, content, [completion](int code) {
            if (!completion)
                return;
            if (code == kResponseSuccess)
                completion(std::nullopt);
            else
                completion(Error{kErrorDomain, code, QString()});
        });
        return;
    }
    if (!completion)
        return;
    // This path reports code 1 with a message, while a login reports 2008 for the same condition,
    // so the two codes cannot be compared.
    DelayedCalls::onMain(QCoreApplication::instance(),
                         [completion = std::move(completion)] { completion(notAvailable()); });
}

void ShareService::getUserInfoWithPlatform(const QString &platformName, QWidget *presenter,
                                           LoginCompletion completion) {
    const std::optional<Platform> app = appOf(platformName);
    if (!m_backend || !app || !m_backend->isInstalled(*app)) {
        if (completion)
            DelayedCalls::onMain(QCoreApplication::instance(), [completion = std::move(completion)] {
                completion({kResponseNotAvailable, kNotAvailableMessage, {}});
            });
        return;
    }
    // The account is stored before the completion runs, so the completion can already read it
    // through account(). The key is the name asked for, not the app: a login as "wxsession" is not
    // found under "wxtimeline", although both are WeChat. A repeated login replaces the earlier
    // account.
    m_backend->authorize(platformName, presenter,
                         [this, platformName, completion](const SocialLoginResponse &response,
                                                          const std::optional<SocialAccount> &account) {
                             if (response.responseCode == kResponseSuccess && account)
                                 m_accounts.insert(platformName, *account);
                             if (completion)
                                 completion(response);
                         });
}

std::optional<SocialAccount> ShareService::account(const QString &platformName) const {
    const auto it = m_accounts.constFind(platformName);
    if (it == m_accounts.cend())
        return std::nullopt;
    return *it;
}
