// The current-user service's server calls: login, social login and binding, SMS codes, the
// two-step sign-up, password reset, profile read and update; and merge and logout.
#include "app/session/UserViewModel.h"

#include "app/TipManager.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "platform/foundation/NotificationCenter.h"

#include <QJsonDocument>
#include <QNetworkCookieJar>

const QString UserViewModel::kNotification_DidLogin = QStringLiteral("kNotification_DidLogin");
const QString UserViewModel::kNotification_DidLogout = QStringLiteral("kNotification_DidLogout");
const QString UserViewModel::kNotification_UserInfoDidUpdate =
    QStringLiteral("kNotification_UserInfoDidUpdate");
const QString UserViewModel::kNotificationUserInfoKey_UserAllItem =
    QStringLiteral("kNotificationUserInfoKey_UserAllItem");
const QString UserViewModel::kLocalErrorDomain = QStringLiteral("localerror");

namespace {

std::function<void(const std::shared_ptr<UserItem> &)> &rongCloudUserHook() {
    static std::function<void(const std::shared_ptr<UserItem> &)> hook;
    return hook;
}

using Success = std::function<void(const QJsonValue &data)>;

// The "data" member of a reply.
QJsonValue dataOf(const std::shared_ptr<ZVAPIResult> &result) {
    return result ? result->dictionary().value(QStringLiteral("data")) : QJsonValue();
}

void post(const QString &path, const QVariantMap &params, Success success,
          UserViewModel::Completion failure) {
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        path, ZVRequestMethodPOST, params,
        [success = std::move(success)](const std::shared_ptr<ZVAPIResult> &result) {
            success(dataOf(result));
        },
        [failure = std::move(failure)](const ZVError &error) {
            if (failure)
                failure(error);
        });
}

void complete(const UserViewModel::Completion &completion,
              const std::optional<ZVError> &error = std::nullopt) {
    if (completion)
        completion(error);
}

// The caller's fields less "avatar"; the avatar goes as the one file part when it is bytes.
void postWithAvatar(const QString &path, QVariantMap fields, Success success,
                    UserViewModel::Completion failure) {
    const QVariant avatar = fields.take(QStringLiteral("avatar"));
    const QByteArray jpeg = avatar.typeId() == QMetaType::QByteArray ? avatar.toByteArray() : QByteArray();
    ZVHTTPAPIManager::manager().postFormDataWithPath(
        path, fields,
        [jpeg](ZVMultipartFormData &form) {
            if (!jpeg.isEmpty())
                form.appendPartWithFileData(jpeg, QStringLiteral("avatar"), QStringLiteral("avatar.jpg"),
                                            QStringLiteral("image/jpeg"));
        },
        [success = std::move(success)](const std::shared_ptr<ZVAPIResult> &result) {
            success(dataOf(result));
        },
        [failure = std::move(failure)](const ZVError &error) {
            if (failure)
                failure(error);
        });
}

// The data member as a login result: a dictionary, or the JSON text of one.
std::shared_ptr<UserAllItem> recordFrom(const QJsonValue &data) {
    QJsonValue value = data;
    if (value.isString())
        value = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    if (!value.isObject() || value.toObject().isEmpty())
        return nullptr;
    return ZVJSONMapper::modelWithJSON<UserAllItem>(value);
}

// A merged reply updates what the service says about the user, never the session: the
// login token (sent with every request from then on) and the user's secrets come only from a
// login, a sign-up or an outside-app login. A reply that carried a token of its own would
// otherwise have every later request answered "session invalid".
QJsonObject withoutSessionSecrets(QJsonObject dictionary) {
    dictionary.remove(QStringLiteral("token"));
    QJsonObject user = dictionary.value(QStringLiteral("user")).toObject();
    if (user.isEmpty())
        return dictionary;
    for (const QString &secret : {QStringLiteral("token"), QStringLiteral("salt"), QStringLiteral("nonce")})
        user.remove(secret);
    dictionary.insert(QStringLiteral("user"), user);
    return dictionary;
}

} // namespace

void UserViewModel::setRongCloudUserHook(std::function<void(const std::shared_ptr<UserItem> &)> hook) {
    rongCloudUserHook() = std::move(hook);
}

const QVariantMap &UserViewModel::thirdPlatformTransDic() {
    static const QVariantMap map{{QStringLiteral("wxsession"), QStringLiteral("wx")},
                                 {QStringLiteral("qq"), QStringLiteral("qq")},
                                 {QStringLiteral("sina"), QStringLiteral("wb")}};
    return map;
}

std::optional<ZVError> UserViewModel::loginWithReplyData(const QJsonValue &data) {
    const std::shared_ptr<UserAllItem> record = recordFrom(data);
    if (!record || !record->user() || record->user()->id().isEmpty()) {
        // Announcing a login here would close the login panel over a user who is not logged
        // in (and would wipe a login already held): it is a failure, and nothing changes.
        ZVError error;
        error.domain = kLocalErrorDomain;
        error.code = kErrorNoUserInReply;
        error.userInfo.insert(ZVError::kLocalizedDescriptionKey, QStringLiteral("登录失败，请稍后重试"));
        return error;
    }
    userDidLogin(record);
    return std::nullopt;
}

void UserViewModel::userDidLogin(const std::shared_ptr<UserAllItem> &record) {
    setCurUserAll(record);
    if (record && record->user() && !record->user()->id().isEmpty() && rongCloudUserHook())
        rongCloudUserHook()(record->user());
    QVariantMap info;
    if (record)
        info.insert(kNotificationUserInfoKey_UserAllItem, QVariant::fromValue(record));
    NotificationCenter::defaultCenter().post(kNotification_DidLogin, nullptr, info);
}

void UserViewModel::loginWithPhone(const QString &phone, const QString &pass, Completion completion) {
    const QVariantMap params{{QStringLiteral("mobile"), phone}, {QStringLiteral("password"), pass}};
    auto fail = [completion](const std::optional<ZVError> &error) {
        TipManager::showError(ZVHTTPAPIManager::messageForUser(*error));
        complete(completion, error);
    };
    post(
        QStringLiteral("/passport/user/login"), params,
        [this, completion, fail](const QJsonValue &data) {
            if (const auto error = loginWithReplyData(data))
                return fail(error);
            complete(completion);
        },
        fail);
}

void UserViewModel::thirdLoginWithParams(const QVariantMap &params, Completion completion) {
    post(
        QStringLiteral("/passport/user/thirdLogin"), params,
        [this, completion](const QJsonValue &data) { complete(completion, loginWithReplyData(data)); },
        completion);
}

void UserViewModel::getVerifyCodeWithPhone(const QString &phone, const QString &business,
                                           Completion completion) {
    const QVariantMap params{{QStringLiteral("mobile"), phone}, {QStringLiteral("business"), business}};
    post(
        QStringLiteral("/passport/user/getVerifyCode"), params,
        [completion](const QJsonValue &) { complete(completion); }, completion);
}

void UserViewModel::verifyCheckCode(const QString &code, const QString &phone, const QString &business,
                                    Completion completion) {
    const QVariantMap params{{QStringLiteral("mobile"), phone},
                             {QStringLiteral("sms_code"), code},
                             {QStringLiteral("business"), business}};
    m_firstRegisterParams = params; // kept for the sign-up, whatever the reply
    post(
        QStringLiteral("/passport/user/verifyCode"), params,
        [completion](const QJsonValue &) { complete(completion); }, completion);
}

void UserViewModel::registerWith(const QVariantMap &params, Completion completion) {
    QVariantMap fields = params;
    if (m_firstRegisterParams) {
        for (auto it = m_firstRegisterParams->cbegin(); it != m_firstRegisterParams->cend(); ++it)
            fields.insert(it.key(), it.value());
    }
    postWithAvatar(
        QStringLiteral("/passport/user/signUp"), fields,
        [this, completion](const QJsonValue &data) {
            const std::optional<ZVError> error = loginWithReplyData(data);
            // The checked phone and code belong to this sign-up only, never to a later one.
            if (!error)
                m_firstRegisterParams.reset();
            complete(completion, error);
        },
        completion);
}

void UserViewModel::resetPwd(const QVariantMap &params, Completion completion) {
    post(
        QStringLiteral("/passport/user/resetPassword"), params,
        [completion](const QJsonValue &) { complete(completion); }, completion);
}

void UserViewModel::getUserInfoForUserId(const QString &userId, UserCompletion completion) {
    post(
        QStringLiteral("/passport/user/getUserInfo"), {{QStringLiteral("user_id"), userId}},
        [completion](const QJsonValue &data) {
            if (completion)
                completion(recordFrom(data), std::nullopt);
        },
        [completion](const std::optional<ZVError> &error) {
            if (completion)
                completion(nullptr, error);
        });
}

void UserViewModel::updateUserInfo(const QVariantMap &fields, Completion completion) {
    postWithAvatar(
        QStringLiteral("/passport/user/updateUserProfile"), fields,
        [this, completion](const QJsonValue &data) {
            userInfoDidUpdate(data.toObject());
            complete(completion);
        },
        completion);
}

void UserViewModel::thirdBindSocialWithParams(const QVariantMap &params, Completion completion) {
    post(
        QStringLiteral("/passport/user/thirdLogin"), params,
        [completion](const QJsonValue &) { complete(completion); }, completion);
}

void UserViewModel::thirdBindPhoneWithParams(const QVariantMap &params, Completion completion) {
    post(
        QStringLiteral("/passport/user/mobileBind"), params,
        [completion](const QJsonValue &) { complete(completion); }, completion);
}

void UserViewModel::getCurUserInfo() {
    if (!isLogin())
        return;
    const QString userId = curUserAll()->user()->id();
    // Merges what the reply carries, not the fetched record's full JSON form: that form would
    // write 0 over every number the reply left out (balances among them).
    post(QStringLiteral("/passport/user/getUserInfo"), {{QStringLiteral("user_id"), userId}},
         [this, userId](const QJsonValue &data) {
             if (!data.isObject() || data.toObject().isEmpty() || !isLogin() ||
                 curUserAll()->user()->id() != userId)
                 return; // nothing came back, or another user logged in meanwhile
             userInfoDidUpdate(data.toObject());
         },
         {});
}

void UserViewModel::localUpdateUserInfo(const QJsonObject &dictionary) {
    if (dictionary.isEmpty())
        return;
    userInfoDidUpdate(dictionary);
}

void UserViewModel::userInfoDidUpdate(const QJsonObject &dictionary) {
    std::shared_ptr<UserAllItem> record = curUserAll();
    if (!record)
        return; // logged out meanwhile: nothing to merge into
    // A user record that names another user is not ours: merged, it would replace the login's
    // id (sent as "acc_id" with our token from then on, which logs the user out).
    const QJsonObject user = dictionary.value(QStringLiteral("user")).toObject();
    if (user.contains(QStringLiteral("id")) &&
        (!record->user() || ZVConvert::jsonIdText(user.value(QStringLiteral("id"))) != record->user()->id()))
        return;
    ZVJSONMapper::merge(*record, withoutSessionSecrets(dictionary));
    storeCurUserAll();
    NotificationCenter::defaultCenter().post(
        kNotification_UserInfoDidUpdate, nullptr,
        {{kNotificationUserInfoKey_UserAllItem, QVariant::fromValue(record)}});
}

void UserViewModel::logout() {
    userDidLogout();
}

void UserViewModel::userDidLogout() {
    setCurUserAll(nullptr);
    m_firstRegisterParams.reset();
    // The API client's cookie store, emptied by replacing it.
    QNetworkAccessManager &network = ZVHTTPAPIManager::manager().networkAccessManager();
    network.setCookieJar(new QNetworkCookieJar(&network));
    NotificationCenter::defaultCenter().post(kNotification_DidLogout);
}
