#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>

// A clock that moves only when told to. While one is alive it is the program's clock, and
// delayed calls wait for advance(): calls that fall due run in order of their due time,
// each seeing the clock at its own due time.
class ManualClock final : public ClockSource {
public:
    explicit ManualClock(double wallStart = 1'700'000'000.0);
    ~ManualClock() override;
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    void advance(double seconds);
    void setWall(double seconds); // moves wall time only (a user changing the date)

    double wallSeconds() const override;
    qint64 monotonicNs() const override;

    // Used by the delayed-call scheduler while it runs due calls.
    void setMonotonicNs(qint64 ns);

private:
    std::atomic<qint64> m_monoNs{0};
    std::atomic<qint64> m_wallOffsetNs{0}; // wall = m_wallBase + mono + offset
    double m_wallBase;
};
