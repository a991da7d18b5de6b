#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The name under which host probes announce a change of reachability (sender: the probe).
inline const QString kNetworkReachabilityChangedNotification =
    QStringLiteral("kNetworkReachabilityChangedNotification");

// How this machine reaches the network. One value for the whole program; the two numbered
// forms the callers expect (HostReachability, ReachabilityMonitor) are read from it.
enum class NetworkStatus { NotReachable, ViaWiFi, ViaCellular };

// The one source of reachability: the system's network information where a backend exists,
// otherwise "Wi-Fi" (a desktop without a backend is almost always online, and treating it as
// offline would stall every connection). It never sends traffic to find out. Tests and the
// debug menu replace the answer with an injected status.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    static NetworkReachability &shared();

    NetworkStatus status();

    // Replaces the system's answer; nullopt gives it back. Emits statusChanged when the
    // effective status changes.
    void setInjectedStatus(std::optional<NetworkStatus> status);
    std::optional<NetworkStatus> injectedStatus() const { return m_injected; }

signals:
    void statusChanged(NetworkStatus status);

private:
    NetworkReachability();
    NetworkStatus systemStatus();
    void attachBackend();
    void refresh();

    std::optional<NetworkStatus> m_injected;
    NetworkStatus m_last = NetworkStatus::ViaWiFi; // last status announced through statusChanged
    bool m_known = false;
    bool m_backendTried = false;
};

// Injects a status for the lifetime of the object and restores the previous injection after.
class ScopedNetworkStatus {
public:
    explicit ScopedNetworkStatus(NetworkStatus status);
    ~ScopedNetworkStatus();
    ScopedNetworkStatus(const ScopedNetworkStatus &) = delete;
    ScopedNetworkStatus &operator=(const ScopedNetworkStatus &) = delete;
    void set(NetworkStatus status);

private:
    std::optional<NetworkStatus> m_previous;
};

// A probe in the numbering of the player and the heartbeat: 0 not reachable, 1 Wi-Fi,
// 2 cellular. Once its notifier runs it posts kNetworkReachabilityChangedNotification with
// itself as sender: one first report soon after the start, then one per change. The host
// name is kept for diagnostics only; it is never contacted.
class HostReachability : public QObject {
public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    explicit HostReachability(const QString &hostName = {}, QObject *parent = nullptr);

    static int statusCode(NetworkStatus status);

    int currentReachabilityStatus() const;
    QString hostName() const { return m_hostName; }

    void startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_notifying; }

private:
    void post();

    QString m_hostName;
    bool m_notifying = false;
    int m_lastPosted = -1;
};

// The HTTP client's monitor, in its own numbering: -1 unknown (not started), 0 not
// reachable, 1 cellular (WWAN), 2 Wi-Fi.
class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    enum Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    static ReachabilityMonitor &sharedMonitor();
    static int statusCode(NetworkStatus status);

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

    int networkReachabilityStatus() const;
    bool isReachable() const { return networkReachabilityStatus() > NotReachable; }
    bool isReachableViaWWAN() const { return networkReachabilityStatus() == ReachableViaWWAN; }
    bool isReachableViaWiFi() const { return networkReachabilityStatus() == ReachableViaWiFi; }

signals:
    void reachabilityStatusChanged(int status);

private:
    ReachabilityMonitor() = default;
    bool m_monitoring = false;
};
