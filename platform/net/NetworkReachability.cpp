/*
 * Turns Qt's network information, or an injected status in its place, into one status and passes
 * its changes on in two numberings. Backend signals and injections both end in refresh(), which
 * compares the fresh status with the last one and emits statusChanged; a running probe answers
 * that with a notification, a started monitor with a signal of its own. Both read the shared
 * source whenever they are asked. The Qt backend is loaded by the first question that no injected
 * status answers.
 */
#include "platform/net/NetworkReachability.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace {
// The callers number the same three states differently; each form passes its own numbers.
int numbered(NetworkStatus status, int notReachable, int wifi, int cellular) {
    switch (status) {
    case NetworkStatus::NotReachable:
        return notReachable;
    case NetworkStatus::ViaWiFi:
        return wifi;
    case NetworkStatus::ViaCellular:
        return cellular;
    }
    // Reached only by a value outside the enumerators, which counts as not reachable.
    return notReachable;
}
} // namespace

NetworkReachability &NetworkReachability::shared() {
    // Never freed: probes and monitors may still ask while the application shuts down.
    static NetworkReachability *source = new NetworkReachability;
    return *source;
}

// Whichever thread asks first constructs the object, so it moves to the application's thread,
// where refresh() then handles the backend's signals.
NetworkReachability::NetworkReachability() {
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

NetworkStatus NetworkReachability::status() {
    const NetworkStatus now = m_injected ? *m_injected : systemStatus();
    // The first question sets the baseline without a signal. Later ones leave m_last alone, so a
    // change noticed here first is still announced by refresh().
    if (!m_known) {
        m_known = true;
        m_last = now;
    }
    return now;
}

void NetworkReachability::setInjectedStatus(std::optional<NetworkStatus> status) {
    m_injected = status;
    refresh();
}

void NetworkReachability::attachBackend() {
    if (m_backendTried)
        return;
    // Set before the attempt, so a failed load is not repeated at each question.
    m_backendTried = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { refresh(); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { refresh(); });
}

NetworkStatus NetworkReachability::systemStatus() {
    attachBackend();
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return NetworkStatus::ViaWiFi;
    // Only an outright disconnection counts as offline; unknown or merely local reachability goes
    // on to the medium check.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return NetworkStatus::NotReachable;
    if (info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
        return NetworkStatus::ViaCellular;
    return NetworkStatus::ViaWiFi;
}

void NetworkReachability::refresh() {
    // Both are read before status(), which fills them in on a first call; read afterwards, a first
    // refresh would compare the status with itself and stay silent.
    const bool known = m_known;
    const NetworkStatus before = m_last;
    const NetworkStatus now = status();
    if (known && now == before)
        return;
    // Stored before the signal, so a slot that causes another refresh is compared with the new
    // status.
    m_last = now;
    emit statusChanged(now);
}

// The earlier injection is read before the new one replaces it. Nested scopes must end in reverse
// order for the outermost value to come back.
ScopedNetworkStatus::ScopedNetworkStatus(NetworkStatus status)
    : m_previous(NetworkReachability::shared().injectedStatus()) {
    NetworkReachability::shared().setInjectedStatus(status);
}

ScopedNetworkStatus::~ScopedNetworkStatus() {
    NetworkReachability::shared().setInjectedStatus(m_previous);
}

void ScopedNetworkStatus::set(NetworkStatus status) {
    NetworkReachability::shared().setInjectedStatus(status);
}

HostReachability::HostReachability(const QString &hostName, QObject *parent)
    : QObject(parent), m_hostName(hostName) {
    connect(&NetworkReachability::shared(), &NetworkReachability::statusChanged, this, [this] {
        if (m_notifying && currentReachabilityStatus() != m_lastPosted)
            post();
    });
}

int HostReachability::statusCode(NetworkStatus status) {
    return numbered(status, NotReachable, ReachableViaWiFi, ReachableViaWWAN);
}

int HostReachability::currentReachabilityStatus() const {
    return statusCode(NetworkReachability::shared().status());
}

void HostReachability::startNotifier() {
    if (m_notifying)
        return;
    m_notifying = true;
    // No status has the code -1, so it marks that nothing was posted since this start. A change
    // that comes before the first report is posted at once, and the call below then finds another
    // code and does nothing.
    m_lastPosted = -1;
    // Watchers learn the starting status the way they learn every later one, without having
    // to ask on their own.
    DelayedCalls::onMain(this, [this] {
        if (m_notifying && m_lastPosted == -1)
            post();
    });
}

void HostReachability::stopNotifier() {
    m_notifying = false;
}

void HostReachability::post() {
    m_lastPosted = currentReachabilityStatus();
    NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, this);
}

ReachabilityMonitor &ReachabilityMonitor::sharedMonitor() {
    static ReachabilityMonitor *monitor = [] {
        auto *m = new ReachabilityMonitor;
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        // Connected once for good; the flag alone decides whether a change is passed on.
        connect(&NetworkReachability::shared(), &NetworkReachability::statusChanged, m, [m](NetworkStatus s) {
            if (m->m_monitoring)
                emit m->reachabilityStatusChanged(statusCode(s));
        });
        return m;
    }();
    return *monitor;
}

// ViaCellular gives 1 here but 2 in HostReachability, so codes of the two forms must not be mixed.
int ReachabilityMonitor::statusCode(NetworkStatus status) {
    return numbered(status, NotReachable, ReachableViaWiFi, ReachableViaWWAN);
}

// Starting emits nothing by itself; the present status has to be asked for.
void ReachabilityMonitor::startMonitoring() {
    m_monitoring = true;
}

void ReachabilityMonitor::stopMonitoring() {
    m_monitoring = false;
}

int ReachabilityMonitor::networkReachabilityStatus() const {
    return m_monitoring ? statusCode(NetworkReachability::shared().status()) : Unknown;
}
