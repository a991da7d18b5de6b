#pragma once

#include "app/net/ZVError.h"

#include <QString>

#include <functional>

// The one central reaction to API errors, run for every reply before the caller's blocks:
// shows the server's message when it asks for that, logs the user out on 110010 and starts
// the version check on 179990. Its partners (error toast, logout, version check) are wired
// in at start-up through the hooks; a hook not installed is skipped.
class ZVErrorHandler {
public:
    static void handleAPIError(const ZVError *error);
    static void handleAPIError(const ZVError &error) { handleAPIError(&error); }

    static void setShowErrorHook(std::function<void(const QString &description)> hook);
    static void setLogoutHook(std::function<void()> hook);
    static void setCheckVersionHook(std::function<void()> hook);
    static bool hooksInstalled();
};
