/*
 * Keeps one forward-only monotonic counter and a separate wall offset: advance() moves both times,
 * setWall() the wall time alone.
 */
#include "platform/foundation/ManualClock.h"

#include "platform/foundation/DelayedCalls.h"

#include <cmath>

ManualClock::ManualClock(double wallStart) : m_wallBase(wallStart) {
    m_monoNs = 1'000'000'000; // a non-zero origin keeps "0 means unset" checks honest
    Clock::install(this);
}

ManualClock::~ManualClock() {
    Clock::install(nullptr);
}

void ManualClock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    // The scheduler moves the counter, stopping at each due call's time before the target.
    delayed_calls_detail::advanceManual(*this, m_monoNs.load() + qint64(std::llround(seconds * 1e9)));
}

void ManualClock::setWall(double seconds) {
    const double current = wallSeconds();
    m_wallOffsetNs += qint64(std::llround((seconds - current) * 1e9));
}

double ManualClock::wallSeconds() const {
    // Taking off the origin makes a new clock read wallStart; after advance(2.5) it reads 2.5
    // more.
    return m_wallBase + double(m_monoNs.load() - 1'000'000'000 + m_wallOffsetNs.load()) / 1e9;
}

qint64 ManualClock::monotonicNs() const {
    return m_monoNs.load();
}

void ManualClock::setMonotonicNs(qint64 ns) {
    if (ns > m_monoNs.load())
        m_monoNs = ns;
}
