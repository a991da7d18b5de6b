/*
 * Combines the app's version with the launch configuration's key and channel, then starts the
 * shared analytics service with them.
 */
#include "app/ZVTracker.h"

#include "app/AppDelegateConfig.h"
#include "app/GlobalAppService.h"
#include "platform/analytics/AnalyticsService.h"

void ZVTracker::setupConfig(const AppDelegateConfig &config) {
    AnalyticsService::Config c;
    c.appVersion = GlobalAppService::appVersion();
    c.appKey = config.analyticsAppKey;
    c.channel = config.analyticsChannel;
    AnalyticsService::shared().start(c);
}
