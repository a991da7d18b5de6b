/*
 * Fetches the account's bindings, sends new ones, and turns the replies into the sections that the
 * screen shows. A usable reply from either request goes through handleResponsedData, which
 * rebuilds the sections, and only then is the completion called, so a caller can read dataSource()
 * inside it. The completion gets nullopt on success and an error otherwise. If the view model is
 * destroyed before the reply, neither the data nor the completion is handled.
 */
#include "usercentre/AccountBindViewModel.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "platform/ui/views/Images.h"
#include "usercentre/ZVSocalView.h"

#include <QJsonArray>
#include <QPointer>

namespace {

const QString kListPath = QStringLiteral("/passport/user/getBindList");

// A null result and a reply without "data" both give a value that is no object, so callers need
// only the one isObject() test.
QJsonValue dataOf(const std::shared_ptr<ZVAPIResult> &result) {
    return result ? result->dictionary().value(QStringLiteral("data")) : QJsonValue();
}

} // namespace

AccountBindViewModel::AccountBindViewModel(QObject *parent) : QObject(parent) {}

// The user id is part of the key, so user 42 gets "/passport/user/getBindList?user=42" and two
// accounts on one device do not share an entry.
QString AccountBindViewModel::cacheKeyForUser(const QString &userId) {
    return kListPath + QStringLiteral("?user=") + userId;
}

void AccountBindViewModel::getBindingList(Completion completion) {
    auto request = ZVAPIRequest::create(std::nullopt, kListPath, 1);
    request->setEnableCache(true);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    const auto record = UserViewModel::sharedInstance().curUserAll();
    // The key is fixed when the request is made. Without a current user the id is empty and the
    // key ends in "?user=".
    request->setCacheKey(cacheKeyForUser(record && record->user() ? record->user()->id() : QString()));
    // Turns null when the view model is destroyed; the callbacks hold this pointer and so do not
    // keep the object alive.
    QPointer<AccountBindViewModel> self(this);
    request->sendRequestSuccess(
        [self, completion](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            const QJsonValue data = dataOf(result);
            // A successful reply without a data object is reported as an error, and the sections
            // from an earlier reply stay as they were.
            if (!data.isObject()) {
                ZVError error;
                error.domain = kErrorDomain;
                error.code = kErrorNoData;
                if (completion)
                    completion(error);
                return;
            }
            self->handleResponsedData(data.toObject());
            if (completion)
                completion(std::nullopt);
        },
        [self, completion](const ZVError &error) {
            if (self && completion)
                completion(error);
        });
}

void AccountBindViewModel::thirdBindSocialWithParams(const QVariantMap &params, Completion completion) {
    QPointer<AccountBindViewModel> self(this);
    ZVAPIRequest::create(params, QStringLiteral("/passport/user/thirdBind"), 1)
        ->sendRequestSuccess(
            [self, completion](const std::shared_ptr<ZVAPIResult> &result) {
                if (!self)
                    return;
                const QJsonValue data = dataOf(result);
                // When the reply carries data, it is taken as a whole new list that replaces the
                // sections, not as one row to add.
                if (data.isObject())
                    self->handleResponsedData(data.toObject());
                // A success without a list still completes: the screen reloads what it has.
                if (completion)
                    completion(std::nullopt);
            },
            [self, completion](const ZVError &error) {
                if (self && completion)
                    completion(error);
            });
}

void AccountBindViewModel::handleResponsedData(const QJsonObject &data) {
    const ZVSocalView &apps = ZVSocalView::manager();
    Rows phone, accounts;
    // A missing "bind_list", or one that is no array, reads as an empty array and leaves no
    // sections.
    for (const QJsonValue &entry : data.value(QStringLiteral("bind_list")).toArray()) {
        auto row = ZVJSONMapper::modelWithJSON<ZVAccountBindModel>(entry);
        if (!row)
            continue;
        const QString platform = row->platform();
        // An entry without a platform is the phone number; the others name the outside service.
        if (platform.isEmpty()) {
            phone << row;
            if (row->is_bind()) {
                // The password row does not come from the reply. It is added right after a bound
                // phone, with its number, and the platform "secret" is what
                // AccountBindFirstStyleCell looks for to offer a change.
                auto secret = std::make_shared<ZVAccountBindModel>();
                secret->setTitle(QStringLiteral("密码"));
                secret->setPlatform(QStringLiteral("secret"));
                secret->setIs_bind(true);
                secret->setBind_id(row->bind_id());
                phone << secret;
            }
        } else if (platform == QLatin1String("wx") && apps.isWechatInstalled()) {
            // Entries for an unknown platform, or for an app that is not installed, match none of
            // these branches and are left out, even when they are bound.
            row->setIcon(ui::imageNamed(QStringLiteral("room_share_weixin")));
            accounts << row;
        } else if (platform == QLatin1String("qq") && apps.isQQInstalled()) {
            row->setIcon(ui::imageNamed(QStringLiteral("room_share_qq")));
            accounts << row;
        } else if (platform == QLatin1String("wb") && apps.isWeiboInstalled()) {
            row->setIcon(ui::imageNamed(QStringLiteral("room_share_weibo")));
            accounts << row;
        }
    }
    // An empty group adds no section, so a section's index does not tell its kind: without a phone
    // entry the outside accounts come first, at index 0.
    m_dataSource.clear();
    if (!phone.isEmpty())
        m_dataSource << phone;
    if (!accounts.isEmpty())
        m_dataSource << accounts;
}
