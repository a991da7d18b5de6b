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

    // The service's words shown once while they keep coming back: a message repeated at every try
    // of a run (a list, the room's information, the stream's address, each tried again while
    // refused) is shown at its first reply, and again only after kQuietSeconds without it.
    // Other words show at once. A new show hook starts afresh.
    static constexpr double kQuietSeconds = 60.0;
    // Whether `words` are to be shown now; notes that they came.
    static bool takeWords(const QString &words);

    static void setShowErrorHook(std::function<void(const QString &description)> hook);
    static void setLogoutHook(std::function<void()> hook);
    static void setCheckVersionHook(std::function<void()> hook);
    static bool hooksInstalled();
};
