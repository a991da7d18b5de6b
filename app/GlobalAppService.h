#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class IdsFeedItem;
class ReachabilityMonitor;
class SerialQueue;

// Process-wide facts about the installation: the device id, the version text sent to the
// server and the choice of the API host.
class GlobalAppService : public QObject {
public:
    // The compiled default API host, used when nothing overrides it.
    static const QString kDefaultAppHost;
    // Defaults-store keys of the host override (the settings bundle's keys).
    static const QString kEnabledPreferenceKey; // "enabled_preference"
    static const QString kNamePreferenceKey;    // "name_preference"
    static const QString kSeverKey;             // "sever_key"

    static GlobalAppService &manager();

    // A stable id for this installation: made once, kept in the defaults store, then held.
    QString deviceIdentifier();
    // "i-<short version>-<build>", made on first read and then held.
    QString versionBuild();
    QString getVersionValue() const;
    static QString appVersion();
    static QString build();

    // The API base address: the stand-in service given on the command line, else the
    // settings bundle's override, else the compiled default. An override that is empty or
    // not an http(s) address falls back to the default.
    static QString getAppHost();

    // Whether the installation carries the settings bundle whose keys may override the host.
    static void setSettingsBundlePresent(bool present);
    static bool settingsBundlePresent();

    // The watching history, newest first, one entry per jump id, kept across launches
    // (GlobalAppServiceCalls.cpp). Saves run one at a time, in the order asked for, on the
    // service's own queue; the record is copied first, so the caller may go on changing it.
    // Only the newest kMaxPlayingHistory entries are kept, so that reading it stays quick.
    static const QString kPlayingHistoryKey; // "KPlayingHistoryPersistentKey"
    static constexpr qsizetype kMaxPlayingHistory = 500;
    void savePlayingHistoryModel(const std::shared_ptr<IdsFeedItem> &item);
    // Nothing when no history is stored.
    using PlayingHistory = std::optional<QList<std::shared_ptr<IdsFeedItem>>>;
    PlayingHistory fetchPlayingHistoryListModel() const;
    // The same read on the history's queue, after every save asked for before it; `done` gets the
    // records on the main thread, only while `context` lives.
    void fetchPlayingHistoryListModelAsync(QObject *context, std::function<void(PlayingHistory)> done);
    // Runs every history save asked for so far (tests, and before the process ends).
    void waitForPendingHistorySaves();

    // Sends an illegal-content report and tells the user how it went.
    void illegalReportWithTargetType(qint64 targetType, const QString &targetID, qint64 reportType);

    // Starts the HTTP client's reachability monitor (done when the service is made).
    void startReachability();
    ReachabilityMonitor *networkReachabilityMonitor() const { return m_networkReachabilityMonitor; }

private:
    GlobalAppService();
    ~GlobalAppService() override;

    QString m_deviceIdentifier;
    QString m_versionBuild;
    std::unique_ptr<SerialQueue> m_historyQueue;
    ReachabilityMonitor *m_networkReachabilityMonitor = nullptr;
};
