/*
 * Settles a swipe during the moves: the first one far enough from the press ends or fails the
 * gesture, so a release that arrives before that is a failure.
 */
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include "platform/foundation/Clock.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::pressed(const QPointF &globalPos) {
    m_press = globalPos;
    m_pressNs = Clock::monotonicNs();
}

void SwipeGestureRecognizer::moved(const QPointF &globalPos) {
    if (double(Clock::monotonicNs() - m_pressNs) / 1e9 > kMaximumSeconds) {
        setState(GestureState::Failed);
        return;
    }
    const QPointF d = globalPos - m_press;
    const qreal ax = std::abs(d.x()), ay = std::abs(d.y());
    const qreal along = std::max(ax, ay);
    if (along < kMinimumDistance)
        return;
    unsigned dir;
    if (ax >= ay)
        dir = d.x() > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    else
        dir = d.y() > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    // A stroke of 60 across and 30 down passes, as 30 is at most 60 / 2; with 31 down it fails.
    const bool straight = std::min(ax, ay) <= along / 2;
    setState((m_direction & dir) && straight ? GestureState::Ended : GestureState::Failed);
}

void SwipeGestureRecognizer::released(const QPointF &) {
    setState(GestureState::Failed);
}

} // namespace ui
