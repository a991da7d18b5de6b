/*
 * Adds up the time that sprites move on, frame by frame, and passes the sum to the handler. While
 * it is launched and awake, a mover in ui::FrameBeat calls update(), which first advances the time
 * and then reports it. Pausing changes only the speed, whereas sleep and stop leave the frames.
 */
#include "player/barrage/BarrageClock.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/views/FrameBeat.h"

#include <QObject>

#include <cmath>

std::unique_ptr<BarrageClock> BarrageClock::clockWithHandler(Handler handler) {
    return std::make_unique<BarrageClock>(std::move(handler));
}

BarrageClock::BarrageClock(Handler handler)
    : m_handler(std::move(handler)), m_mover(std::make_unique<QObject>()) {
    reset();
}

BarrageClock::~BarrageClock() {
    // The frame callback holds a bare this, so it has to be gone before the object is.
    takeFrames(false);
}

void BarrageClock::takeFrames(bool take) {
    if (take && !Clock::isManual())
        ui::FrameBeat::shared().addMover(m_mover.get(), [this] { update(); });
    else
        ui::FrameBeat::shared().removeMover(m_mover.get());
}

// The frames are left rather than the mover replaced: stop() may run inside one of them.
void BarrageClock::reset() {
    takeFrames(false);
    m_speed = 1.0;
    m_pausedSpeed = 1.0;
    m_launched = false;
    m_asleep = false;
}

void BarrageClock::start() {
    if (!m_launched) {
        // Counting begins here, so the first frame does not add the time before the start.
        m_previousNs = Clock::monotonicNs();
        takeFrames(true);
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
    takeFrames(false);
}

void BarrageClock::wake() {
    if (!m_launched || !m_asleep)
        return;
    m_asleep = false;
    updateTime();
    takeFrames(true);
}

void BarrageClock::pause() {
    m_speed = 0;
}

void BarrageClock::setSpeed(double speed) {
    if (!(speed > 0) || !std::isfinite(speed))
        return;
    // While paused, the new speed is only stored; start() puts it to use.
    if (m_speed != 0)
        m_speed = speed;
    m_pausedSpeed = speed;
}

void BarrageClock::stop() {
    reset();
}

void BarrageClock::updateTime() {
    const qint64 now = Clock::monotonicNs();
    // At speed 2, a frame 16,000,000 ns after the last adds 0.032 s.
    m_time += double(now - m_previousNs) / 1e9 * m_speed;
    m_previousNs = now;
}

void BarrageClock::update() {
    updateTime();
    if (m_handler)
        m_handler(m_time);
}
