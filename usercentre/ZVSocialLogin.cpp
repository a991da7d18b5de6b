/*
 * Translates between the share library's platform names, the server's two-letter codes and the
 * records both sides exchange. A login starts with the type of one of the items: authorize() turns
 * that code into a library name, runs the library login and hands over the account ShareService
 * keeps under the same name. The account can then be turned into request parameters by
 * loginParams(), and the platform's profile into user details by userInfoFrom(). The functions
 * keep no state of their own.
 */
#include "usercentre/ZVSocialLogin.h"

#include "app/TipManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/StringUtil.h"

#include <QJsonDocument>
#include <QPointer>

namespace ZVSocialLogin {

// Each item's "type" is a code that libraryPlatformName() knows; an item with any other code would
// make authorize() return without doing anything.
QList<QVariantMap> loginItems(bool weiboInstalled, bool qqInstalled, bool wechatInstalled) {
    auto item = [](const char *image, const QString &title, const char *type) {
        return QVariantMap{{QStringLiteral("image"), QString::fromLatin1(image)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("type"), QString::fromLatin1(type)}};
    };
    QList<QVariantMap> items;
    if (weiboInstalled)
        items << item("login_third_weibo", QStringLiteral("微博登录"), "wb");
    if (qqInstalled)
        items << item("login_third_qq", QStringLiteral("QQ登录"), "qq");
    if (wechatInstalled)
        items << item("login_third_weixin", QStringLiteral("微信登录"), "wx");
    return items;
}

QString libraryPlatformName(const QString &code) {
    if (code == QLatin1String("wx"))
        return ShareService::kWechatSession;
    if (code == QLatin1String("qq"))
        return ShareService::kQQ;
    if (code == QLatin1String("wb"))
        return ShareService::kSina;
    return {};
}

QString serverPlatformCode(const QString &libraryPlatformName) {
    return UserViewModel::thirdPlatformTransDic().value(libraryPlatformName).toString();
}

QVariantMap loginParams(const SocialAccount &account, const QString &code) {
    QVariantMap params{{QStringLiteral("platform"), code},
                       {QStringLiteral("openid"), account.openId.isEmpty() ? account.usid : account.openId}};
    if (!account.accessToken.isEmpty())
        params.insert(QStringLiteral("access_token"), account.accessToken);
    // The expiry keeps its milliseconds as a fraction: 1700000000500 ms goes out as 1700000000.5.
    if (account.expirationDate.isValid())
        params.insert(QStringLiteral("expire_time"),
                      double(account.expirationDate.toMSecsSinceEpoch()) / 1000.0);
    params.insert(QStringLiteral("raw"),
                  QString::fromUtf8(QJsonDocument(account.toJson()).toJson(QJsonDocument::Compact)));
    return params;
}

QVariantMap userInfoFrom(const QVariant &profile, const QString &code, int currentYear) {
    QVariantMap info;
    auto setName = [&info](const QVariant &name) {
        if (!name.isNull())
            info.insert(QStringLiteral("nick_name"), StringUtil::replaceEmojiFor(name.toString()));
    };
    // Two null checks are needed because in Qt 6 a variant that holds a null string is not itself
    // null. An empty but non-null string is still inserted.
    auto setText = [&info](const char *key, const QVariant &value) {
        if (!value.isNull() && !value.toString().isNull())
            info.insert(QString::fromLatin1(key), value.toString());
    };
    if (code == QLatin1String("wb")) {
        // The type must be WeiboUser itself; a value that could merely be converted to one is
        // turned away with an empty result.
        if (!profile.canConvert<WeiboUser>() || profile.userType() != qMetaTypeId<WeiboUser>())
            return info;
        const WeiboUser user = profile.value<WeiboUser>();
        setName(user.name.isNull() ? QVariant() : QVariant(user.name));
        // A stock picture, known by "default_avatar" in its address, leaves "avatar_url" out, so a
        // caller can tell that the user has no picture of their own.
        if (!user.avatarLargeUrl.isEmpty() && !user.avatarLargeUrl.contains(QLatin1String("default_avatar")))
            info.insert(QStringLiteral("avatar_url"), user.avatarLargeUrl);
        info.insert(QStringLiteral("gender"), user.gender == QLatin1String("m") ? 1 : 2);
        return info;
    }
    if (profile.typeId() != QMetaType::QVariantMap ||
        (code != QLatin1String("wx") && code != QLatin1String("qq")))
        return info;
    const QVariantMap map = profile.toMap();
    setName(map.value(QStringLiteral("nickname")));
    if (code == QLatin1String("wx")) {
        setText("avatar_url", map.value(QStringLiteral("headimgurl")));
        info.insert(QStringLiteral("gender"), map.value(QStringLiteral("sex")).toInt() == 1 ? 1 : 2);
        return info;
    }
    setText("avatar_url", map.value(QStringLiteral("figureurl_qq_2")));
    info.insert(QStringLiteral("gender"),
                map.value(QStringLiteral("gender")).toString() == QStringLiteral("男") ? 1 : 2);
    // Only a year that reads as a positive whole number gives an age; anything else gives none.
    bool isNumber = false;
    // Going through a string lets the year arrive as a number or as text. With currentYear 2024, "
    // 1990 " gives 34, 1900 gives 124 held to 99, and 2030 gives -6 held to 0.
    const qint64 year = map.value(QStringLiteral("year")).toString().trimmed().toLongLong(&isNumber);
    if (map.contains(QStringLiteral("year")) && isNumber && year > 0)
        info.insert(QStringLiteral("age"), int(qBound(qint64(0), qint64(currentYear) - year, qint64(99))));
    return info;
}

void authorize(const QString &code, QWidget *presenter, QObject *owner,
               std::function<void(const SocialAccount &, const SocialLoginResponse &)> done) {
    const QString name = libraryPlatformName(code);
    // An unknown code ends here: no login starts, no toast shows and `done` is not called.
    if (name.isEmpty())
        return;
    QPointer<QObject> guard(owner);
    ShareService::shared().getUserInfoWithPlatform(
        name, presenter, [guard, name, done = std::move(done)](const SocialLoginResponse &response) {
            if (!guard)
                return;
            const std::optional<SocialAccount> account = ShareService::shared().account(name);
            // A 200 without a kept account counts as a failure too, so `done` can rely on getting
            // a real account.
            if (response.responseCode != ShareService::kResponseSuccess || !account) {
                TipManager::showError(response.message);
                return;
            }
            if (done)
                done(*account, response);
        });
}

} // namespace ZVSocialLogin
