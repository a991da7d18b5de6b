#include "platform/ui/views/FrameBeat.h"

#include "platform/foundation/Clock.h"

namespace ui {

FrameBeat &FrameBeat::shared() {
    static FrameBeat *beat = new FrameBeat;
    return *beat;
}

void FrameBeat::beat() {
    const double now = Clock::monotonicSeconds();
    m_interval = m_last < 0 ? 0 : now - m_last;
    m_last = now;
    emit beaten();
}

bool FrameBeat::isBeatingEvery(double seconds) const {
    return m_last >= 0 && m_interval > 0 && m_interval <= seconds &&
           Clock::monotonicSeconds() - m_last <= seconds;
}

} // namespace ui
