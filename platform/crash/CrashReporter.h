#pragma once

#include <QString>

// Writes a short crash log (signal, time, stack addresses) when the process dies of a fatal
// signal, then lets the signal take its course. The handler only uses async-signal-safe
// calls; everything it needs is prepared by start().
class CrashReporter {
public:
    // <app data folder>/crash.log
    static QString defaultLogPath();

    // Installs the handlers once; a later call only changes nothing. Returns false when the
    // log folder cannot be made.
    static bool start(const QString &logPath = defaultLogPath());
    static bool isStarted();
    static QString logPath();

    // Puts the previous handlers back (tests).
    static void stop();
};
