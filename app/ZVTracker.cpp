#include "app/ZVTracker.h"

#include "app/AppDelegateConfig.h"
#include "platform/analytics/AnalyticsService.h"

#include <QCoreApplication>

void ZVTracker::setupConfig(const AppDelegateConfig &config) {
    AnalyticsService::Config c;
    c.appVersion = QCoreApplication::applicationVersion();
    c.appKey = config.analyticsAppKey;
    c.channel = config.analyticsChannel;
    AnalyticsService::shared().start(c);
}
