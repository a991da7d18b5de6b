#pragma once

#include <QString>

// The analytics client. Started once at launch with the application key, channel and
// version; nothing is ever sent from this machine, so it only keeps what it was given
// (the key is a credential: it is never logged).
class AnalyticsService {
public:
    struct Config {
        QString appKey;
        QString channel;
        QString appVersion;
    };

    static AnalyticsService &shared();

    // A second start keeps the first configuration.
    void start(const Config &config);
    bool isStarted() const { return m_started; }
    const Config &config() const { return m_config; }

private:
    AnalyticsService() = default;
    bool m_started = false;
    Config m_config;
};
