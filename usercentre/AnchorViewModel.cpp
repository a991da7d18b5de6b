/*
 * Loads an anchor's record and share details, and changes the follow and notice state on the
 * server. The model's loaders store what a reply holds before they call the completion, and do
 * nothing once the model is gone. The AnchorFollow functions work on a shared AnchorItem instead:
 * they update it when the request succeeds, even if the object that asked no longer exists, and
 * call back only while that object lives. A follow change is also posted as a notification, so
 * other views can take over the new state.
 */
#include "usercentre/AnchorViewModel.h"

#include "app/TipManager.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/AnchorItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/AlertView.h"
#include "usercentre/ZVShareModel.h"

#include <QJsonDocument>
#include <QPointer>

#include <limits>

const QString kNotification_AnchorInfoUpdate = QStringLiteral("kNotification_AnchorInfoUpdate");
const QString kUserInfoKey_AnchorItem = QStringLiteral("kUserInfoKey_AnchorItem");

// The notification carries the shared pointer itself, so receivers see the same record as the
// sender, not a copy.
void postAnchorInfoUpdate(const std::shared_ptr<AnchorItem> &item) {
    NotificationCenter::defaultCenter().post(kNotification_AnchorInfoUpdate, nullptr,
                                             {{kUserInfoKey_AnchorItem, QVariant::fromValue(item)}});
}

// Gives a null pointer when the notification carries no anchor, so callers have to test the
// result.
std::shared_ptr<AnchorItem> anchorOfNotification(const Notification &notification) {
    return notification.userInfo.value(kUserInfoKey_AnchorItem).value<std::shared_ptr<AnchorItem>>();
}

namespace {

// The reply's "data": an object, or an object written as JSON text.
std::optional<QJsonObject> dataObject(const std::shared_ptr<ZVAPIResult> &result) {
    if (!result)
        return std::nullopt;
    const QJsonValue data = result->dictionary().value(QLatin1String("data"));
    if (data.isObject())
        return data.toObject();
    // Text that is not valid JSON, or that holds something other than an object, counts as no
    // data.
    if (data.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return std::nullopt;
}

} // namespace

AnchorViewModel::AnchorViewModel(const QString &anchorId, QObject *parent)
    : QObject(parent), m_masterId(anchorId) {}

// With an empty id nothing is sent and the completion is not called, so a caller must not wait for
// it. A successful reply completes with no error even if it held no record, so the stored item has
// to be checked separately. A failure leaves the earlier item in place.
void AnchorViewModel::loadDataWith(Completion completion) {
    if (m_masterId.isEmpty())
        return;
    const QVariantMap params{{QStringLiteral("acc_id"), m_masterId},
                             {QStringLiteral("master_id"), m_masterId}};
    QPointer<AnchorViewModel> self(this);
    auto request = ZVAPIRequest::create(params, QStringLiteral("/api/master/info"), ZVRequestMethodPOST);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    request->sendRequestSuccess(
        [self, completion](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            // A reply without a record clears it; the page then falls back to the one it was given.
            const std::optional<QJsonObject> data = dataObject(result);
            self->m_item = data ? ZVJSONMapper::modelWithJSON<AnchorItem>(*data) : nullptr;
            if (completion)
                completion(std::nullopt);
        },
        [self, completion](const ZVError &error) {
            if (self && completion)
                completion(error);
        });
}

// An empty id is allowed here and sends the request without parameters. On success m_shareModel is
// replaced, by null if the reply has no data, before the completion runs; an error keeps the
// previous one.
void AnchorViewModel::fetchShareInfo(const QString &anchorId, Completion completion) {
    QVariantMap params;
    if (!anchorId.isEmpty()) {
        params.insert(QStringLiteral("id"), anchorId);
        params.insert(QStringLiteral("type"), QStringLiteral("2"));
    }
    QPointer<AnchorViewModel> self(this);
    ZVAPIRequest::create(params, QStringLiteral("/api/share"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [self, completion](const std::shared_ptr<ZVAPIResult> &result) {
                if (!self)
                    return;
                const std::optional<QJsonObject> data = dataObject(result);
                self->m_shareModel = data ? ZVJSONMapper::modelWithJSON<ZVShareModel>(*data) : nullptr;
                // Fetches the picture ahead of time, so that it may already be at hand when it is
                // wanted for sharing.
                if (self->m_shareModel && !self->m_shareModel->img().isEmpty())
                    ImageLoader::shared().prefetch({QUrl(self->m_shareModel->img())});
                if (completion)
                    completion(std::nullopt);
            },
            [self, completion](const ZVError &error) {
                if (self && completion)
                    completion(error);
            });
}

namespace AnchorFollow {

// The id comes first and master_id stands in when it is empty; if both are empty, send refuses the
// request.
QString followId(const AnchorItem &item) {
    return !item.id().isEmpty() ? item.id() : item.master_id();
}

quint64 movedCount(quint64 count, bool nowFollowed) {
    // Signed arithmetic, so that 0 - 1 stays 0 instead of wrapping round.
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    // Clamping first keeps the conversion from turning a huge count negative. A count of 5 then
    // becomes 6 on a follow and 4 on an unfollow, and a count already at the limit stays there on
    // a follow.
    const qint64 signedCount = qint64(std::min(count, kMax));
    if (nowFollowed)
        return signedCount == std::numeric_limits<qint64>::max() ? kMax : quint64(signedCount + 1);
    return quint64(std::max<qint64>(signedCount - 1, 0));
}

// Runs the given action directly for an anchor not yet followed, and asks first for one that is.
// The action is the same in both cases; it is send that works out the direction from the record.
void followOrConfirmUnfollow(bool followed, QObject *context, std::function<void()> follow) {
    if (!followed) {
        follow();
        return;
    }
    auto *alert = new ui::AlertView(QStringLiteral("真的取消关注吗？"), QString(), QStringLiteral("不取消"),
                                    {QStringLiteral("取消关注")});
    QPointer<QObject> owner(context);
    // Only the button with index 1 goes on. The owner is checked because the alert can outlast the
    // view that opened it.
    alert->setClickedHandler([owner, follow](int index) {
        if (owner && index == 1)
            follow();
    });
    alert->show();
}

// Switches the follow state on the server. False means that nothing was sent and done will not be
// called; true means that the outcome comes through done, provided context still exists. The
// header uses this result directly as its busy flag.
bool send(const std::shared_ptr<AnchorItem> &item, bool alsoCaution, QObject *context,
          std::function<void(bool ok)> done) {
    const QString id = item ? followId(*item) : QString();
    if (id.isEmpty())
        return false;
    // The reply changes the state it was sent for, even when the record changed meanwhile.
    const bool nowFollowed = !item->followed();
    const QString path =
        nowFollowed ? QStringLiteral("/member/friends/follow") : QStringLiteral("/api/user/delfollow");
    QPointer<QObject> owner(context);
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        path, ZVRequestMethodPOST, {{QStringLiteral("follow_id"), id}},
        [item, nowFollowed, alsoCaution, owner, done](const std::shared_ptr<ZVAPIResult> &result) {
            const QString message = result ? result->errorMsg() : QString();
            if (!message.isEmpty())
                TipManager::showTip(message);
            // The closure shares ownership of the item, so the record is still there to be updated
            // if its view has closed meanwhile.
            item->setFollowed(nowFollowed);
            // The notice setting goes along with the follow state: on after a follow, off after an
            // unfollow. It is changed only in the record here, with no caution request of its own.
            if (alsoCaution)
                item->setCaution(nowFollowed);
            item->setFollow_number(movedCount(item->follow_number(), nowFollowed));
            // The requester hears first and the notification goes out last, when the record
            // already holds its new state and count.
            if (owner && done)
                done(true);
            postAnchorInfoUpdate(item);
        },
        [owner, done](const ZVError &) {
            if (owner && done)
                done(false);
        });
    return true;
}

// Switches the live notice for an anchor. Unlike send it needs the item's own id, with no fallback
// to master_id, and it posts no notification, so only done tells of the change. False again means
// no request and no callback.
bool sendCaution(const std::shared_ptr<AnchorItem> &item, QObject *context,
                 std::function<void(bool ok)> done) {
    if (!item || item->id().isEmpty())
        return false;
    const bool caution = !item->caution();
    QPointer<QObject> owner(context);
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        QStringLiteral("/api/user/caution"), ZVRequestMethodPOST,
        {{QStringLiteral("acc_id"), item->id()}, {QStringLiteral("caution"), caution ? 1 : 0}},
        [item, caution, owner, done](const std::shared_ptr<ZVAPIResult> &result) {
            TipManager::showTip(result ? result->errorMsg() : QString());
            // The value sent, not a flip: two quick taps send the same value and must end there.
            item->setCaution(caution);
            if (owner && done)
                done(true);
        },
        [owner, done](const ZVError &error) {
            TipManager::showError(ZVHTTPAPIManager::messageForUser(error));
            if (owner && done)
                done(false);
        });
    return true;
}

} // namespace AnchorFollow
