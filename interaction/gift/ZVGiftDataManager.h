#pragma once

#include "app/net/GiftModel.h"
#include "app/net/ZVError.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class UserItem;

// The gift service of the live room: fetches a room's gift list and keeps it for the gift
// panels, and sends one gift. The room model owns the one instance. Main thread only.
//
// A kept list serves only the room it was fetched for: asking for another room's list drops
// the previous one at once, and a reply for a room no longer asked for is ignored.
class ZVGiftDataManager : public QObject {
public:
    using Gifts = QList<std::shared_ptr<GiftModel>>;
    using BodyCompletion = std::function<void(const QJsonObject &body)>;
    using Completion = std::function<void(const std::optional<ZVError> &error)>;

    // POST "/pay/payment/gifts" {"room_id"}. On success the reply's data.gifts become the list
    // and the completion gets the whole body; a failure calls nothing.
    void requestGiftsWithRoomID(const QString &roomId, BodyCompletion completion = {});
    // The kept list with every selection mark cleared, or the failed block when it is empty.
    // No server call.
    void fetchGiftListSuccessed(const std::function<void(const Gifts &gifts)> &success,
                                const std::function<void()> &failed);
    // POST "/pay/payment/sendGift" {"gift_id", "to_user_id", "room_id", "count": "1"}. A success
    // merges the reply's data into the login record; balances are left as they are otherwise.
    void sendGiftWithID(qint64 giftId, const QString &masterId, const QString &roomId, Completion completion);
    // The gift panels' send: the gift's price is taken from the logged-in user's balance of its
    // type at once (the panel closes on the lower balance, before the reply), then the gift is
    // sent. A failure gives that debit back, once and to the same login only, and fetches the
    // user again, before the completion gets the error.
    void sendGift(const GiftModel &gift, const QString &masterId, const QString &roomId,
                  Completion completion);

    const Gifts &giftList() const { return m_giftList; }
    void setGiftList(const Gifts &gifts) { m_giftList = gifts; }
    // The room whose list was asked for last (and which giftList belongs to).
    const QString &roomID() const { return m_roomID; }

    // Whether the user can pay for the gift: a known price type ("coin" or "cash"), a price
    // that is not negative, and enough of that balance.
    static bool isPayable(const GiftModel &gift, const UserItem &user);

private:
    QString m_roomID;
    Gifts m_giftList;
};
