#pragma once

#include <QtGlobal>

// Time seams. Everything in the program that asks "what time is it" goes through here so
// tests can drive time by hand (see ManualClock).
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual double wallSeconds() const = 0; // seconds since 1970
    virtual qint64 monotonicNs() const = 0; // never goes backwards; origin unspecified
};

class Clock {
public:
    static double now();
    static qint64 nowSeconds(); // whole wall seconds, truncated toward zero
    static qint64 monotonicNs();
    static double monotonicSeconds() { return double(monotonicNs()) / 1e9; }

    // Replaces the time source; nullptr restores the system clock. The source must outlive
    // its installation.
    static void install(ClockSource *source);
    static bool isManual();
    // How many times a source was installed: times read under another count are of another clock.
    static quint64 installs();
};
