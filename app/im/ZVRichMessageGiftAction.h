#pragma once

#include "app/net/GiftModel.h"
#include "app/net/GiftSenderModel.h"
#include "app/net/ZVRecord.h"

#include <QStringList>

#include <functional>
#include <memory>

// The gift action of a gift line (item 1001), from the line's extra "action". Built by the
// JSON-to-model mapper; building one asks the image prefetcher for the gift's picture and the
// sender's avatar so the chat line, the barrage and the gift flash find them cached.
class ZVRichMessageGiftAction : public ZVRecord {
    ZV_RECORD(ZVRichMessageGiftAction)
    ZV_FIELD(qint64, animate, setAnimate) // above 0: the line goes to the gift flash display
    ZV_FIELD(qint64, cash, setCash)
    ZV_FIELD(qint64, coin, setCoin)
    ZV_FIELD(std::shared_ptr<GiftModel>, gift, setGift)
    ZV_FIELD(std::shared_ptr<GiftSenderModel>, from_user, setFrom_user)
    ZV_FIELD(qint64, userId, setUserId)
    ZV_FIELD(qint64, animate_time_min, setAnimate_time_min) // ms
    ZV_FIELD(qint64, animate_time, setAnimate_time)
public:
    // Maps the action and starts the prefetch. Nothing for a value that is not an object.
    static std::shared_ptr<ZVRichMessageGiftAction> actionWithJSON(const QJsonValue &json);

    // Where prefetch requests go (the image loader installs itself at start-up). Called on
    // whatever thread builds the action; the hook must be safe for that.
    using Prefetcher = std::function<void(const QStringList &addresses)>;
    static void setPrefetcher(Prefetcher prefetcher);
};
