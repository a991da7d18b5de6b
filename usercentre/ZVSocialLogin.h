#pragma once

#include "platform/share/ShareService.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>

class QWidget;

// What the login sheet and the account screen share about outside accounts: the login items, the
// platform names, the parameters made from an account record, the profile made from the
// platform's own user record, and the library login that ends in an account.
namespace ZVSocialLogin {

// The login items {"image", "title", "type"} of the installed apps: Weibo, QQ, WeChat.
QList<QVariantMap> loginItems(bool weiboInstalled, bool qqInstalled, bool wechatInstalled);
// "wx", "qq", "wb" -> "wxsession", "qq", "sina"; null for any other code.
QString libraryPlatformName(const QString &serverPlatformCode);
// The library's platform name -> the server's code (UserViewModel::thirdPlatformTransDic()).
QString serverPlatformCode(const QString &libraryPlatformName);

// {"platform", "openid" (the user id when the open id is empty), "access_token", "expire_time"
// (seconds since 1970, a double), "raw" (the record as compact JSON)}; an absent token or expiry
// leaves its key out.
QVariantMap loginParams(const SocialAccount &account, const QString &serverPlatformCode);
// {"nick_name", "avatar_url", "gender", "age"} as far as the profile gives them; empty for an
// unknown platform or a profile of the wrong kind.
QVariantMap userInfoFrom(const QVariant &profile, const QString &serverPlatformCode, int currentYear);

// Runs the library login for a server platform code over the presenter. A response other than 200
// shows its message as an error toast; on 200 the kept account and the response go to `done`.
// Nothing runs once `owner` is gone.
void authorize(const QString &serverPlatformCode, QWidget *presenter, QObject *owner,
               std::function<void(const SocialAccount &account, const SocialLoginResponse &response)> done);

} // namespace ZVSocialLogin
