#include "platform/ui/views/FrameBeat.h"

#include "platform/foundation/Clock.h"

#include <algorithm>

namespace ui {

FrameBeat &FrameBeat::shared() {
    static FrameBeat *beat = new FrameBeat;
    return *beat;
}

void FrameBeat::beat() {
    const double now = Clock::monotonicSeconds();
    if (m_last >= 0) {
        m_intervals[m_next] = now - m_last;
        m_next = (m_next + 1) % kKept;
        m_count = std::min(m_count + 1, kKept);
    }
    m_last = now;
    emit beaten();
}

double FrameBeat::interval() const {
    if (m_count == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < m_count; ++i)
        sum += m_intervals[i];
    return sum / m_count;
}

bool FrameBeat::isBeatingEvery(double seconds) const {
    const double mean = interval();
    return mean > 0 && mean <= seconds && Clock::monotonicSeconds() - m_last <= 2 * seconds;
}

} // namespace ui
