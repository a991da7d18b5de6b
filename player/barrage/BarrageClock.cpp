#include "player/barrage/BarrageClock.h"

#include "platform/foundation/Clock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {
int displayIntervalMs() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal hz = screen ? screen->refreshRate() : 60.0;
    return hz >= 1.0 && hz <= 1000.0 ? std::max(1, int(std::lround(1000.0 / hz))) : 16;
}
} // namespace

std::unique_ptr<BarrageClock> BarrageClock::clockWithHandler(Handler handler) {
    return std::make_unique<BarrageClock>(std::move(handler));
}

BarrageClock::BarrageClock(Handler handler) : m_handler(std::move(handler)) {
    m_displayLink = std::make_unique<QTimer>();
    m_displayLink->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_displayLink.get(), &QTimer::timeout, m_displayLink.get(), [this] { update(); });
    reset();
}

BarrageClock::~BarrageClock() = default;

// The display link is stopped rather than replaced: stop() may run inside one of its ticks.
void BarrageClock::reset() {
    m_displayLink->stop();
    m_speed = 1.0;
    m_pausedSpeed = 1.0;
    m_launched = false;
    m_asleep = false;
}

void BarrageClock::start() {
    if (!m_launched) {
        m_previousNs = Clock::monotonicNs();
        // A timer needs no run-loop modes: Qt's event loop keeps firing it while the user
        // drags or scrolls.
        if (!Clock::isManual())
            m_displayLink->start(displayIntervalMs());
        m_launched = true;
    } else {
        wake(); // the time slept through counts at the speed it slept at
        m_speed = m_pausedSpeed;
    }
}

void BarrageClock::sleep() {
    if (!m_launched || m_asleep)
        return;
    m_asleep = true;
    m_displayLink->stop();
}

void BarrageClock::wake() {
    if (!m_launched || !m_asleep)
        return;
    m_asleep = false;
    updateTime();
    if (!Clock::isManual())
        m_displayLink->start(displayIntervalMs());
}

void BarrageClock::pause() {
    m_speed = 0;
}

void BarrageClock::setSpeed(double speed) {
    if (!(speed > 0) || !std::isfinite(speed))
        return;
    if (m_speed != 0)
        m_speed = speed;
    m_pausedSpeed = speed;
}

void BarrageClock::stop() {
    reset();
}

void BarrageClock::updateTime() {
    const qint64 now = Clock::monotonicNs();
    m_time += double(now - m_previousNs) / 1e9 * m_speed;
    m_previousNs = now;
}

void BarrageClock::update() {
    updateTime();
    if (m_handler)
        m_handler(m_time);
}

int BarrageClock::refreshIntervalMs() const {
    return m_displayLink->isActive() ? m_displayLink->interval() : 0;
}
