/*
 * Answers what identifies this installation to the server and which API host to use. The device id
 * and version text are worked out on first use and then held in the service; only the device id
 * also goes to the defaults store, so it outlasts the process. The host is worked out afresh on
 * each call, so a changed setting counts from the next one.
 */
#include "app/GlobalAppService.h"

#include "app/LaunchOptions.h"
#include "platform/foundation/DefaultsStore.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUuid>

#include <atomic>

#ifndef ZORV_BUILD_NUMBER
#define ZORV_BUILD_NUMBER "1"
#endif
#ifndef ZORV_SHORT_VERSION
#define ZORV_SHORT_VERSION "1.0.0"
#endif

const QString GlobalAppService::kDefaultAppHost = QStringLiteral("http://127.0.0.1:8080");
const QString GlobalAppService::kEnabledPreferenceKey = QStringLiteral("enabled_preference");
const QString GlobalAppService::kNamePreferenceKey = QStringLiteral("name_preference");
const QString GlobalAppService::kSeverKey = QStringLiteral("sever_key");

namespace {
const QString kDeviceIdentifierKey = QStringLiteral("zorv_device_identifier");
// Atomic, so the flag can be set and read from different threads without a lock.
std::atomic<bool> g_settingsBundlePresent{true};

// The scheme must be written out: "localhost:8080" parses with "localhost" as its scheme and is
// refused. Surrounding spaces are tolerated here, so the caller has to trim what it returns.
bool isUsableHost(const QString &candidate) {
    const QUrl url(candidate.trimmed(), QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}
} // namespace

GlobalAppService &GlobalAppService::manager() {
    // Never deleted, so no destructor runs for it at exit.
    static GlobalAppService *service = new GlobalAppService;
    return *service;
}

QString GlobalAppService::deviceIdentifier() {
    if (m_deviceIdentifier.isEmpty()) {
        DefaultsStore &store = DefaultsStore::standard();
        QString id = store.stringValue(kDeviceIdentifierKey);
        if (id.isEmpty()) {
            id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            store.setValue(kDeviceIdentifierKey, id);
            // Written out at once, since an id lost before reaching the disk would be replaced by
            // a different one at the next start.
            store.sync();
        }
        m_deviceIdentifier = id;
    }
    return m_deviceIdentifier;
}

QString GlobalAppService::versionBuild() {
    if (m_versionBuild.isEmpty())
        m_versionBuild = getVersionValue();
    return m_versionBuild;
}

QString GlobalAppService::getVersionValue() const {
    // With both fallback values this gives "i-1.0.0-1".
    return QStringLiteral("i-%1-%2").arg(appVersion(), build());
}

QString GlobalAppService::appVersion() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral(ZORV_SHORT_VERSION) : v;
}

QString GlobalAppService::build() {
    return QStringLiteral(ZORV_BUILD_NUMBER);
}

void GlobalAppService::setSettingsBundlePresent(bool present) {
    g_settingsBundlePresent = present;
}
bool GlobalAppService::settingsBundlePresent() {
    return g_settingsBundlePresent;
}

QString GlobalAppService::getAppHost() {
    const QString sandbox = LaunchOptions::current().sandboxBaseUrl();
    if (!sandbox.isEmpty())
        return sandbox;
    const DefaultsStore &store = DefaultsStore::standard();
    const bool enabled = store.boolValue(kEnabledPreferenceKey, false);
    if (!settingsBundlePresent())
        return kDefaultAppHost;
    // The switch picks between two overrides rather than turning them off: when disabled, a host
    // stored under "sever_key" still applies.
    const QString key = enabled ? kNamePreferenceKey : kSeverKey;
    if (!store.contains(key))
        return kDefaultAppHost;
    const QString candidate = store.stringValue(key);
    return isUsableHost(candidate) ? candidate.trimmed() : kDefaultAppHost;
}
