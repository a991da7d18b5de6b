#pragma once

#include <QString>

// The outside services' keys, channels and redirect addresses that the launch registers.
// They ship in a configuration file (resources/config/services.json, compiled in), not in
// the code. The secrets in here are never logged.
class AppDelegateConfig {
public:
    struct Platform {
        QString appId;
        QString secret;
        QString redirectUrl;
    };

    QString analyticsAppKey;
    QString analyticsChannel;
    QString shareAppKey;
    Platform wechat; // id, secret, redirect
    Platform weibo;  // key, secret, redirect
    Platform qq;     // id, key, redirect
    QString imAppKey;
    QString pushAppKey;
    QString pushChannel;
    bool pushProduction = true;
    QString searchAuth; // the access code the search service expects with every search

    static QString defaultPath(); // the compiled-in file

    // Reads the file; a missing or damaged file, or one that lacks a key, gives an error text
    // and a configuration with what could be read.
    static AppDelegateConfig load(const QString &path = defaultPath(), QString *error = nullptr);
};
