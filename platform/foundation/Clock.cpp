/*
 * Routes time queries through one atomic pointer, which starts at the system-backed source and is
 * swapped by install().
 */
#include "platform/foundation/Clock.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

class SystemClock final : public ClockSource {
public:
    double wallSeconds() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    qint64 monotonicNs() const override {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SystemClock g_system;
std::atomic<ClockSource *> g_source{&g_system};
std::atomic<quint64> g_installs{0};

} // namespace

double Clock::now() {
    return g_source.load(std::memory_order_acquire)->wallSeconds();
}

qint64 Clock::nowSeconds() {
    // 12.9 gives 12, and -0.5 gives 0 rather than -1.
    return qint64(std::trunc(now()));
}

qint64 Clock::monotonicNs() {
    return g_source.load(std::memory_order_acquire)->monotonicNs();
}

void Clock::install(ClockSource *source) {
    g_source.store(source ? source : &g_system, std::memory_order_release);
    // Counted after the store, so a thread that reads the new count also sees the new source or a
    // later one. Passing null counts too.
    g_installs.fetch_add(1, std::memory_order_acq_rel);
}

quint64 Clock::installs() {
    return g_installs.load(std::memory_order_acquire);
}

bool Clock::isManual() {
    // Any source but the built-in one counts as manual.
    return g_source.load(std::memory_order_acquire) != &g_system;
}
