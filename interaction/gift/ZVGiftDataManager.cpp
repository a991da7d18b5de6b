#include "interaction/gift/ZVGiftDataManager.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"

#include <QJsonArray>
#include <QPointer>

void ZVGiftDataManager::requestGiftsWithRoomID(const QString &roomId, BodyCompletion completion) {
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
                if (!self || !result || !result->data().isObject() || self->m_roomID != roomId)
                    return;
                const QJsonObject body = result->dictionary();
                const QJsonArray gifts =
                    body.value(QLatin1String("data")).toObject().value(QLatin1String("gifts")).toArray();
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
    for (const auto &gift : m_giftList)
        gift->setDidSelected(false);
    if (success)
        success(m_giftList);
}

std::shared_ptr<GiftModel> ZVGiftDataManager::giftWithID(qint64 giftId) const {
    for (const auto &gift : m_giftList)
        if (gift->giftID() == giftId)
            return gift;
    return nullptr;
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

    // What the panel debits now is what a failure gives back: the price as the list says it
    // at the time of sending, to the user who sent.
    const std::shared_ptr<GiftModel> gift = giftWithID(giftId);
    const qint64 price = gift ? gift->price() : 0;
    const QString priceType = gift ? gift->price_type() : QString();
    UserViewModel &users = UserViewModel::sharedInstance();
    const QString senderId = users.isLogin() ? users.curUserAll()->user()->id() : QString();

    ZVAPIRequest::create(params, QStringLiteral("/pay/payment/sendGift"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [completion](const std::shared_ptr<ZVAPIResult> &result) {
                if (result && result->data().isObject())
                    UserViewModel::sharedInstance().localUpdateUserInfo(
                        result->dictionary().value(QLatin1String("data")).toObject());
                if (completion)
                    completion(std::nullopt);
            },
            [completion, price, priceType, senderId](const ZVError &error) {
                UserViewModel &users = UserViewModel::sharedInstance();
                if (price > 0 && users.isLogin() && users.curUserAll()->user()->id() == senderId) {
                    const auto user = users.curUserAll()->user();
                    const bool coin = priceType == QLatin1String("coin");
                    if (coin || priceType == QLatin1String("cash")) {
                        const qint64 restored = (coin ? user->coin() : user->cash()) + price;
                        users.localUpdateUserInfo(
                            QJsonObject{{QStringLiteral("user"), QJsonObject{{priceType, restored}}}});
                    }
                    users.getCurUserInfo();
                }
                if (completion)
                    completion(error);
            });
}
