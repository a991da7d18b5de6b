#include "platform/share/SocialStandIn.h"

#include "platform/net/BoundedReply.h"
#include "platform/ui/controllers/AlertView.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>

namespace {

constexpr int kTimeoutMs = 30000;

// A JSON POST to a path of the stand-in service.
QNetworkRequest jsonRequest(const QUrl &base, const QString &path) {
    QUrl url = base;
    // The path is appended to that of the base and does not replace it: a base path of "/api"
    // gives "/api/social/share". A base ending in a slash would give two in a row.
    url.setPath(base.path() + path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kTimeoutMs);
    return request;
}

// Sends the object as a JSON POST; the answer is bounded as every reply is.
void postJson(QNetworkAccessManager *network, const QNetworkRequest &request, const QJsonObject &body,
              net::BoundedReply::Done done) {
    net::ReplyLimits limits;
    limits.silenceMs = limits.deadlineMs = kTimeoutMs;
    net::BoundedReply::send(*network, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                            limits, network, std::move(done));
}

// The answer's envelope; empty when the request failed or was cut short.
QJsonObject envelopeOf(QNetworkReply *reply, net::BoundedBody answer) {
    // Callers need no separate failure check: an empty object has no "error", which they read as
    // -1. Text that is not a JSON object comes out the same way.
    if (reply->error() != QNetworkReply::NoError || answer.cut != net::ReplyCut::None)
        return {};
    return QJsonDocument::fromJson(std::move(answer).joined()).object();
}

} // namespace

SocialStandIn::SocialStandIn(const QUrl &serviceBase)
    : m_base(serviceBase), m_network(new QNetworkAccessManager) {}

SocialStandIn::~SocialStandIn() {
    // The manager has no parent, so it is released here. Deletion waits for the event loop, so a
    // backend destroyed from within one of the manager's callbacks does not pull it away from
    // under that call.
    if (m_network)
        m_network->deleteLater();
}

bool SocialStandIn::isInstalled(App) const {
    return true;
}

// QQ is the starting value, so "qq", "qzone" and names that appOf() does not know all get its
// title.
QString SocialStandIn::sheetTitle(const QString &platformName) {
    QString app = QStringLiteral("QQ");
    if (ShareService::appOf(platformName) == App::WeChat)
        app = QStringLiteral("微信");
    else if (ShareService::appOf(platformName) == App::Weibo)
        app = QStringLiteral("微博");
    return QStringLiteral("使用%1帐号授权登录").arg(app);
}

void SocialStandIn::authorize(const QString &platformName, QWidget *, AuthorizeCompletion completion) {
    auto *sheet = new ui::ActionSheet(sheetTitle(platformName), QStringLiteral("取消"), QString(),
                                      {QStringLiteral("授权")});
    // The sheet answers once: a tap on "授权", or "取消" however the sheet goes away.
    auto answered = std::make_shared<bool>(false);
    // The sheet may outlive this backend: it holds the network access manager weakly.
    sheet->setClickedHandler(
        [network = m_network, base = m_base, platformName, completion, answered, sheet](int index) {
            *answered = true;
            // The flag is already set here, so a dismissal that follows the tap does not report a
            // second, cancelled answer. Both handlers see the same flag through the shared
            // pointer.
            if (index != sheet->cancelButtonIndex())
                return fetch(network, base, platformName, completion);
            if (completion)
                completion({ShareService::kResponseCancel, QStringLiteral("授权已取消"), {}}, std::nullopt);
        });
    sheet->setDismissHandler([completion, answered] {
        if (!*answered && completion)
            completion({ShareService::kResponseCancel, QStringLiteral("授权已取消"), {}}, std::nullopt);
    });
    sheet->show();
}

void SocialStandIn::post(const QString &platformName, const QVariantMap &content, PostCompletion completion) {
    if (!m_network) {
        if (completion)
            completion(kNetworkFailure);
        return;
    }
    QJsonObject body{{"platform", platformName}};
    // Keys absent from the content stay absent from the body and are not sent as empty text.
    for (const char *key : {"text", "url", "title", "image_url"})
        if (content.contains(QLatin1String(key)))
            body.insert(QLatin1String(key), content.value(QLatin1String(key)).toString());
    if (content.contains(QStringLiteral("qq_message_type")))
        body.insert(QStringLiteral("qq_message_type"),
                    content.value(QStringLiteral("qq_message_type")).toInt());
    // Only the presence of an image is sent, not its pixels. A missing entry converts to a null
    // pixmap and so counts as no image.
    body.insert(QStringLiteral("has_image"),
                !content.value(QStringLiteral("image")).value<QPixmap>().isNull());
    postJson(m_network, jsonRequest(m_base, QStringLiteral("/social/share")), body,
             [completion](QNetworkReply *reply, net::BoundedBody answer) {
                 const QJsonObject envelope = envelopeOf(reply, std::move(answer));
                 // A missing "error" counts as -1, thus as a failure. With
                 // {"error":0,"data":{"code":200}} the completion gets 200; with {"error":0} alone
                 // there is no code to read and it gets 2010.
                 const bool ok = envelope.value("error").toInteger(-1) == 0;
                 if (completion)
                     completion(
                         ok ? int(envelope.value("data").toObject().value("code").toInteger(kNetworkFailure))
                            : kNetworkFailure);
             });
}

void SocialStandIn::fetch(QNetworkAccessManager *network, const QUrl &base, const QString &platformName,
                          AuthorizeCompletion completion) {
    if (!network)
        return;
    const QNetworkRequest request = jsonRequest(base, QStringLiteral("/social/authorize"));
    postJson(
        network, request, QJsonObject{{"platform", platformName}},
        [platformName, completion](QNetworkReply *reply, net::BoundedBody answer) {
            const QJsonObject envelope = envelopeOf(reply, std::move(answer));
            if (envelope.value("error").toInteger(-1) != 0) {
                if (completion)
                    completion({kNetworkFailure, QStringLiteral("授权失败，请稍后重试"), {}}, std::nullopt);
                return;
            }
            const auto [response, account] = readAnswer(platformName, envelope.value("data").toObject());
            if (completion)
                completion(response, account);
        });
}

// Only code 200 yields a profile and an account. A missing code becomes 2010, and for other codes
// just the code and the message are passed on.
std::pair<SocialLoginResponse, std::optional<SocialAccount>>
SocialStandIn::readAnswer(const QString &platformName, const QJsonObject &data) {
    SocialLoginResponse response;
    response.responseCode = int(data.value("code").toInteger(kNetworkFailure));
    response.message = data.value("message").toString();
    if (response.responseCode != ShareService::kResponseSuccess)
        return {response, std::nullopt};
    const QJsonObject profile = data.value("profile").toObject();
    if (ShareService::appOf(platformName) == App::Weibo) {
        WeiboUser user{profile.value("name").toString(), profile.value("avatar_large").toString(),
                       profile.value("gender").toString()};
        response.originalUserProfile = QVariant::fromValue(user);
    } else {
        response.originalUserProfile = profile.toVariantMap();
    }
    SocialAccount account = SocialAccount::fromJson(data.value("account").toObject());
    // The requested name overrides whatever the service put in the record, so the account matches
    // the key under which ShareService keeps it.
    account.platformName = platformName;
    return {response, account};
}
