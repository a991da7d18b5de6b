// The watching history, the illegal-content report and reachability of GlobalAppService.
#include "app/GlobalAppService.h"

#include "app/TipManager.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/settings/ZVUtil.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/net/NetworkReachability.h"

#include <QCoreApplication>
#include <QPointer>

const QString GlobalAppService::kPlayingHistoryKey = QStringLiteral("KPlayingHistoryPersistentKey");

GlobalAppService::GlobalAppService()
    : m_historyQueue(std::make_unique<SerialQueue>(QStringLiteral("history"))) {
    startReachability();
    // Saves asked for just before quitting still reach the disk.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            waitForPendingHistorySaves();
            ZVUtil::waitForPendingSaves();
        });
    // The service lives to the end: its history thread (a save, or a read for the history page)
    // must be idle before the application is torn down around it.
    qAddPostRoutine([] { GlobalAppService::manager().waitForPendingHistorySaves(); });
}

GlobalAppService::~GlobalAppService() = default;

void GlobalAppService::startReachability() {
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedMonitor();
    monitor.startMonitoring();
    m_networkReachabilityMonitor = &monitor;
}

GlobalAppService::PlayingHistory GlobalAppService::fetchPlayingHistoryListModel() const {
    const QVariant stored = ZVUtil::prefForKey(kPlayingHistoryKey);
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QList<std::shared_ptr<IdsFeedItem>> items;
    // A longer list, written before the history was bounded, shows its newest entries only.
    for (const QVariant &entry : stored.toList()) {
        if (items.size() >= kMaxPlayingHistory)
            break;
        if (auto item = ZVJSONMapper::unarchive<IdsFeedItem>(entry.toByteArray()))
            items.append(std::move(item));
    }
    return items;
}

void GlobalAppService::fetchPlayingHistoryListModelAsync(QObject *context,
                                                         std::function<void(PlayingHistory)> done) {
    QPointer<QObject> owner(context);
    m_historyQueue->async([this, owner, done = std::move(done)] {
        // The records are made here and handed over whole; nothing on this thread keeps them.
        PlayingHistory history = fetchPlayingHistoryListModel();
        QMetaObject::invokeMethod(
            this,
            [owner, done, history = std::move(history)] {
                if (owner && done)
                    done(history);
            },
            Qt::QueuedConnection);
    });
}

void GlobalAppService::savePlayingHistoryModel(const std::shared_ptr<IdsFeedItem> &item) {
    if (!item)
        return;
    // The room goes on using its record; the save works on its own copy.
    std::shared_ptr<IdsFeedItem> copy = ZVJSONMapper::copy(*item);
    m_historyQueue->async([copy] {
        const QString &jumpId = copy->jump_id();
        QVariantList list;
        copy->setLastPlayDate(Clock::now());
        list.append(ZVJSONMapper::archive(*copy));
        const QVariant stored = ZVUtil::prefForKey(kPlayingHistoryKey);
        if (stored.typeId() == QMetaType::QVariantList) {
            for (const QVariant &entry : stored.toList()) {
                if (list.size() >= kMaxPlayingHistory)
                    break; // the oldest rooms fall off the end
                const auto old = ZVJSONMapper::unarchive<IdsFeedItem>(entry.toByteArray());
                if (!old)
                    continue; // an entry that no longer reads is dropped with this rewrite
                if (!jumpId.isNull() && !old->jump_id().isNull() && old->jump_id() == jumpId)
                    continue;
                list.append(entry);
            }
        }
        ZVUtil::setPref(list, kPlayingHistoryKey);
    });
}

void GlobalAppService::waitForPendingHistorySaves() {
    m_historyQueue->waitUntilIdle();
}

void GlobalAppService::illegalReportWithTargetType(qint64 targetType, const QString &targetID,
                                                   qint64 reportType) {
    QVariantMap params;
    if (targetType != 0)
        params.insert(QStringLiteral("target_type"), targetType);
    if (!targetID.isEmpty())
        params.insert(QStringLiteral("target_id"), targetID);
    params.insert(QStringLiteral("type"), reportType);
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        QStringLiteral("/system/feedback/reportIllegal"), ZVRequestMethodPOST, params,
        [](const std::shared_ptr<ZVAPIResult> &) { TipManager::showTip(QStringLiteral("举报成功")); },
        [](const ZVError &error) { TipManager::showError(ZVHTTPAPIManager::messageForUser(error)); });
}
