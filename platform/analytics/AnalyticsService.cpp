/*
 * One lazily built instance takes the first configuration; its started flag blocks the rest.
 */
#include "platform/analytics/AnalyticsService.h"

AnalyticsService &AnalyticsService::shared() {
    static AnalyticsService service;
    return service;
}

void AnalyticsService::start(const Config &config) {
    if (m_started)
        return;
    m_config = config;
    m_started = true;
}
