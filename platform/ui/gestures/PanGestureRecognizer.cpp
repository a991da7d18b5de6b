/*
 * Turns a press, its moves and its release into a drag whose translation and velocity can be read
 * at any time. Presses and moves go through sample(), which updates the current point and a short
 * queue of timed points; the velocity comes from the two ends of that queue.
 */
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include "platform/foundation/Clock.h"

#include <QLineF>

namespace ui {

QPointF PanGestureRecognizer::translationInView(const QWidget *) const {
    return m_current - m_origin;
}

void PanGestureRecognizer::setTranslation(const QPointF &translation, const QWidget *) {
    // Moves the origin instead of storing an offset: with the pointer at 30 and a translation of 0
    // set, later moves count from 30.
    m_origin = m_current - translation;
}

QPointF PanGestureRecognizer::velocityInView(const QWidget *) const {
    if (m_samples.size() < 2)
        return {};
    const Sample &a = m_samples.front();
    const Sample &b = m_samples.back();
    const double seconds = double(b.ns - a.ns) / 1e9;
    if (seconds <= 0)
        return {};
    // A pointer that stopped before letting go has no speed left.
    if (double(Clock::monotonicNs() - b.ns) / 1e9 > kVelocityWindow)
        return {};
    return (b.pos - a.pos) / seconds;
}

void PanGestureRecognizer::sample(const QPointF &globalPos) {
    const qint64 now = Clock::monotonicNs();
    m_current = globalPos;
    m_samples.push_back({now, globalPos});
    const qint64 window = qint64(kVelocityWindow * 1e9);
    // Two samples stay however old they are, because a velocity needs two.
    while (m_samples.size() > 2 && now - m_samples.front().ns > window)
        m_samples.pop_front();
}

void PanGestureRecognizer::pressed(const QPointF &globalPos) {
    m_origin = globalPos;
    m_samples.clear();
    sample(globalPos);
}

void PanGestureRecognizer::moved(const QPointF &globalPos) {
    sample(globalPos);
    if (state() == GestureState::Possible) {
        if (QLineF(m_origin, globalPos).length() >= kHysteresis)
            setState(GestureState::Began);
        return;
    }
    setState(GestureState::Changed);
}

void PanGestureRecognizer::released(const QPointF &globalPos) {
    // Not sampled: the time of the last move, not of the release, tells whether the pointer had
    // stopped.
    m_current = globalPos;
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PanGestureRecognizer::resetGesture() {
    m_samples.clear();
}

} // namespace ui
