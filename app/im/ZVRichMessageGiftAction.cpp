/*
 * Maps a gift action from JSON and passes its picture addresses to an installed hook. The hook
 * sits in one process-wide slot behind a mutex, since it can be set on one thread while actions
 * are built on another. The action is returned whether or not a prefetch was requested.
 */
#include "app/im/ZVRichMessageGiftAction.h"

#include "app/net/ZVJSONMapper.h"

#include <QMutex>

ZV_RECORD_CLASS(ZVRichMessageGiftAction, nullptr, zvField(&ZVRichMessageGiftAction::m_animate, "animate"),
                zvField(&ZVRichMessageGiftAction::m_cash, "cash"),
                zvField(&ZVRichMessageGiftAction::m_coin, "coin"),
                zvField(&ZVRichMessageGiftAction::m_gift, "gift"),
                zvField(&ZVRichMessageGiftAction::m_from_user, "from_user"),
                zvField(&ZVRichMessageGiftAction::m_userId, "userId"),
                zvField(&ZVRichMessageGiftAction::m_animate_time_min, "animate_time_min"),
                zvField(&ZVRichMessageGiftAction::m_animate_time, "animate_time"))

namespace {
QMutex &prefetcherMutex() {
    static QMutex mutex;
    return mutex;
}
ZVRichMessageGiftAction::Prefetcher &prefetcherSlot() {
    static ZVRichMessageGiftAction::Prefetcher prefetcher;
    return prefetcher;
}
} // namespace

void ZVRichMessageGiftAction::setPrefetcher(Prefetcher prefetcher) {
    QMutexLocker lock(&prefetcherMutex());
    prefetcherSlot() = std::move(prefetcher);
}

std::shared_ptr<ZVRichMessageGiftAction> ZVRichMessageGiftAction::actionWithJSON(const QJsonValue &json) {
    auto action = ZVJSONMapper::modelWithJSON<ZVRichMessageGiftAction>(json);
    // A null picture address ends it here, even if the sender has an avatar. An empty but non-null
    // one is merely left out, and the avatar is still requested.
    if (!action || !action->gift() || action->gift()->pic().isNull())
        return action;
    QStringList addresses;
    if (!action->gift()->pic().isEmpty())
        addresses << action->gift()->pic();
    if (action->from_user() && !action->from_user()->avatar().isEmpty())
        addresses << action->from_user()->avatar();
    if (addresses.isEmpty())
        return action;
    // Copied under the lock and called after it is released: a slow hook then blocks no other
    // thread, and one that calls setPrefetcher does not deadlock on this non-recursive mutex.
    Prefetcher prefetcher;
    {
        QMutexLocker lock(&prefetcherMutex());
        prefetcher = prefetcherSlot();
    }
    if (prefetcher)
        prefetcher(addresses);
    return action;
}
