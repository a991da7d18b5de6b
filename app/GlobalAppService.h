#pragma once

#include <QObject>
#include <QString>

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

private:
    GlobalAppService() = default;

    QString m_deviceIdentifier;
    QString m_versionBuild;
};
