#pragma once

class AppDelegateConfig;

// Starts the analytics service at launch; it is never called again.
class ZVTracker {
public:
    static void setupConfig(const AppDelegateConfig &config);
};
