#include "platform/ui/views/FrameBeat.h"

#include "platform/foundation/Clock.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace ui {

FrameBeat &FrameBeat::shared() {
    static FrameBeat *beat = new FrameBeat;
    return *beat;
}

void FrameBeat::beat(const QWidget *window, const QRect &area) {
    const double now = Clock::monotonicSeconds();
    m_lastWindow = window;
    m_lastArea = area;
    if (m_last >= 0) {
        m_intervals[m_next] = now - m_last;
        m_next = (m_next + 1) % kKept;
        m_count = std::min(m_count + 1, kKept);
    }
    m_last = now;
    const bool outer = !m_beating;
    m_beating = true;
    emit beaten();
    if (outer)
        m_beating = false;
}

std::vector<StepsDrawnAlone *> FrameBeat::beatGathering(const QWidget *window, const QRect &area) {
    m_joined.clear();
    m_gathering = window;
    beat(window, area);
    m_gathering = nullptr;
    return std::exchange(m_joined, {});
}

bool FrameBeat::join(StepsDrawnAlone *steps, const QWidget *window) {
    if (!m_gathering || m_gathering != window)
        return false;
    if (std::find(m_joined.begin(), m_joined.end(), steps) == m_joined.end())
        m_joined.push_back(steps);
    return true;
}

bool FrameBeat::isChanging(const QWidget *window, const QRect &area) const {
    // A picture of no window named, or of a window since gone, may be anywhere.
    return m_beating && (!m_lastWindow || (m_lastWindow == window && m_lastArea.intersects(area)));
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
