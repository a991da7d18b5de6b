#pragma once

#include "app/net/ZVAPICredentials.h"
#include "app/net/ZVError.h"
#include "app/session/UserAllItem.h"

#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The process-wide current-user service. This part holds the login state: the current login
// result, restored lazily from the stored login record, and whether a user is logged in.
// The server calls that create, change or end a login build on it.
//
// The stored record lives under "kUserDefaultKey_CurUser-1" in the defaults store without its
// secrets (the token id and the user's token, salt and nonce); those go to the owner-only
// secret store under the same key, so the settings file never holds a session secret.
//
// Made, it becomes the API client's source of the login's credentials: the program makes it at
// start-up, before its first request.
class UserViewModel : public QObject {
public:
    static const QString kStoredRecordKey;    // "kUserDefaultKey_CurUser-1"
    static const QString kOldStoredRecordKey; // "kUserDefaultKey_CurUser", from earlier builds

    static UserViewModel &sharedInstance();

    // The current login result; on first read restored from the stored record (a damaged
    // or missing record gives none).
    std::shared_ptr<UserAllItem> curUserAll();
    // Holds the record and stores it at once; none drops it and removes the stored record.
    // Handing in the very record already held does nothing.
    void setCurUserAll(const std::shared_ptr<UserAllItem> &record);
    // A current record exists and its user's id is a non-empty text.
    bool isLogin();

    // The login's token id and user id for the API client's common headers (empty when absent).
    ZVAPICredentials apiCredentials();

    // Writes the held record again (after a change made in place) and flushes the store.
    void storeCurUserAll();

    // Forgets the record held in memory, as a new process would (tests of restarts).
    void resetForTesting() { m_curUserAll.reset(); }

    // ---- The server calls that create, change or end a login (UserViewModelCalls.cpp) ----
    static const QString kNotification_DidLogin;
    static const QString kNotification_DidLogout;
    static const QString kNotification_UserInfoDidUpdate;
    static const QString kNotificationUserInfoKey_UserAllItem;
    // Errors of our own: a success reply that names no user is a failed login.
    static const QString kLocalErrorDomain; // "localerror"
    static constexpr qint64 kErrorNoUserInReply = -1;

    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    using UserCompletion =
        std::function<void(const std::shared_ptr<UserAllItem> &record, const std::optional<ZVError> &error)>;

    // "wxsession" -> "wx", "qq" -> "qq", "sina" -> "wb".
    static const QVariantMap &thirdPlatformTransDic();

    void loginWithPhone(const QString &phone, const QString &pass, Completion completion = {});
    void thirdLoginWithParams(const QVariantMap &params, Completion completion);
    void getVerifyCodeWithPhone(const QString &phone, const QString &business, Completion completion);
    void verifyCheckCode(const QString &code, const QString &phone, const QString &business,
                         Completion completion);
    // "avatar" as a QByteArray goes as the JPEG file part; any other "avatar" is dropped.
    void registerWith(const QVariantMap &params, Completion completion);
    void resetPwd(const QVariantMap &params, Completion completion);
    void getUserInfoForUserId(const QString &userId, UserCompletion completion);
    void updateUserInfo(const QVariantMap &fields, Completion completion);
    void thirdBindSocialWithParams(const QVariantMap &params, Completion completion);
    void thirdBindPhoneWithParams(const QVariantMap &params, Completion completion);

    // Refreshes the current user from the server (when logged in).
    void getCurUserInfo();
    // Merges a dictionary shaped like the login result into the current record.
    void localUpdateUserInfo(const QJsonObject &dictionary);
    void logout();

    std::optional<QVariantMap> firstRegisterParams() const { return m_firstRegisterParams; }

    // Where a login's user goes to the instant-messaging client (installed at start-up).
    static void setRongCloudUserHook(std::function<void(const std::shared_ptr<UserItem> &user)> hook);

protected:
    UserViewModel();

private:
    void userDidLogin(const std::shared_ptr<UserAllItem> &record);
    void userInfoDidUpdate(const QJsonObject &dictionary);
    void userDidLogout();
    // The login calls' common success path: a reply without a user id is a failure.
    std::optional<ZVError> loginWithReplyData(const QJsonValue &data);

    std::optional<QVariantMap> m_firstRegisterParams;
    void cleanOldUserAll();
    std::shared_ptr<UserAllItem> loadStoredRecord() const;

    std::shared_ptr<UserAllItem> m_curUserAll;
};
