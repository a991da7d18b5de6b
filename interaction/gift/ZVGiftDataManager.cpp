/*
 * Talks to the gift service and keeps one room's gift list in memory. requestGiftsWithRoomID fills
 * the list, and fetchGiftListSuccessed hands it out without the network. Sending a gift posts it
 * and merges the reply's data into the login record, provided that login is still the current one.
 * sendGift wraps this with a debit that is taken beforehand and given back on an error.
 */
#include "interaction/gift/ZVGiftDataManager.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "interaction/gift/ZVGiftDebit.h"

#include <QJsonArray>
#include <QPointer>

namespace {
// The login a gift is sent from: a reply's balances are that login's and nobody else's (after a
// logout or any new login, the same user's included, they are not applied).
std::weak_ptr<UserAllItem> currentLogin() {
    UserViewModel &users = UserViewModel::sharedInstance();
    return users.isLogin() ? users.curUserAll() : nullptr;
}

bool isStillLoggedIn(const std::weak_ptr<UserAllItem> &login) {
    const std::shared_ptr<UserAllItem> sender = login.lock();
    // A login that was null or whose record is gone locks to null and counts as no longer logged
    // in.
    return sender && UserViewModel::sharedInstance().curUserAll() == sender;
}
} // namespace

void ZVGiftDataManager::requestGiftsWithRoomID(const QString &roomId, BodyCompletion completion) {
    // A null id counts as a change on each call and empties the list; repeating a non-null id
    // keeps the old list until the reply replaces it.
    if (roomId != m_roomID || roomId.isNull()) {
        m_roomID = roomId;
        m_giftList.clear(); // the previous room's gifts and prices are not this room's
    }
    QVariantMap params;
    if (!roomId.isNull())
        params.insert(QStringLiteral("room_id"), roomId);
    QPointer<ZVGiftDataManager> self(this);
    ZVAPIRequest::create(params, QStringLiteral("/pay/payment/gifts"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [self, roomId, completion](const std::shared_ptr<ZVAPIResult> &result) {
                // After asking for room A and then for room B, A's late reply fails the last test;
                // it is dropped and its completion is not called.
                if (!self || !result || !result->data().isObject() || self->m_roomID != roomId)
                    return;
                const QJsonObject body = result->dictionary();
                const QJsonArray gifts =
                    body.value(QLatin1String("data")).toObject().value(QLatin1String("gifts")).toArray();
                // A missing data or gifts value reads as an empty array, so the kept list becomes
                // empty; entries that do not map to a model are skipped.
                Gifts list;
                for (const QJsonValue &gift : gifts)
                    if (auto model = ZVJSONMapper::modelWithJSON<GiftModel>(gift))
                        list.append(model);
                self->m_giftList = list;
                if (completion)
                    completion(body);
            },
            {});
}

void ZVGiftDataManager::fetchGiftListSuccessed(const std::function<void(const Gifts &)> &success,
                                               const std::function<void()> &failed) {
    if (m_giftList.isEmpty()) {
        if (failed)
            failed();
        return;
    }
    // The models are shared with the panels, so this also removes the mark a previous panel left
    // on its chosen gift.
    for (const auto &gift : m_giftList)
        gift->setDidSelected(false);
    if (success)
        success(m_giftList);
}

bool ZVGiftDataManager::isPayable(const GiftModel &gift, const UserItem &user) {
    return gift.price() >= 0 && user.isSatisfiedPrice(gift.price(), gift.price_type());
}

void ZVGiftDataManager::sendGiftWithID(qint64 giftId, const QString &masterId, const QString &roomId,
                                       Completion completion) {
    QVariantMap params;
    if (giftId != 0)
        params.insert(QStringLiteral("gift_id"), giftId);
    if (!masterId.isNull())
        params.insert(QStringLiteral("to_user_id"), masterId);
    if (!roomId.isNull())
        params.insert(QStringLiteral("room_id"), roomId);
    params.insert(QStringLiteral("count"), QStringLiteral("1"));

    // Noted before the request starts, so the reply is checked against the login that sent the
    // gift, not the one present when it arrives.
    const std::weak_ptr<UserAllItem> sender = currentLogin();
    ZVAPIRequest::create(params, QStringLiteral("/pay/payment/sendGift"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [completion, sender](const std::shared_ptr<ZVAPIResult> &result) {
                if (result && result->data().isObject() && isStillLoggedIn(sender))
                    UserViewModel::sharedInstance().localUpdateUserInfo(
                        result->dictionary().value(QLatin1String("data")).toObject());
                // Runs even when the login has changed and nothing was merged; the empty optional
                // means success.
                if (completion)
                    completion(std::nullopt);
            },
            [completion](const ZVError &error) {
                if (completion)
                    completion(error);
            });
}

void ZVGiftDataManager::sendGift(const GiftModel &gift, const QString &masterId, const QString &roomId,
                                 Completion completion) {
    // Taken before the request starts, so that no answer, however early, finds it untaken.
    auto debit = std::make_shared<ZVGiftDebit>(ZVGiftDebit::take(gift.price(), gift.price_type()));
    // The callback shares the debit and so keeps it until the answer comes. On success it is
    // dropped without being given back.
    sendGiftWithID(gift.giftID(), masterId, roomId, [debit, completion](const std::optional<ZVError> &error) {
        if (error)
            debit->giveBack();
        if (completion)
            completion(error);
    });
}
