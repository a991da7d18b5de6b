/*
 * Counts completed taps up to the required number, with a delayed call named nextTap between them
 * that fails the gesture if no press follows in time. Once the count is full, presses, moves and
 * releases are ignored until resetGesture() clears it.
 */
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include "platform/foundation/DelayedCalls.h"

#include <QLineF>

namespace ui {

void TapGestureRecognizer::pressed(const QPointF &globalPos) {
    if (m_taps >= m_required)
        return; // recognised, waiting for a recogniser it requires to fail
    // Otherwise the timeout left by the previous tap could fail the gesture while this press is
    // still held.
    DelayedCalls::cancel(this, QStringLiteral("nextTap"));
    if (m_taps == 0)
        m_first = globalPos;
    else if (QLineF(m_first, globalPos).length() > kTapDistance) {
        setState(GestureState::Failed);
        return;
    }
    m_press = globalPos;
}

void TapGestureRecognizer::moved(const QPointF &globalPos) {
    if (m_taps < m_required && QLineF(m_press, globalPos).length() > kAllowableMovement)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::released(const QPointF &globalPos) {
    if (m_taps >= m_required)
        return;
    if (QLineF(m_press, globalPos).length() > kAllowableMovement) {
        setState(GestureState::Failed);
        return;
    }
    ++m_taps;
    if (m_taps == m_required) {
        setState(GestureState::Ended);
        return;
    }
    DelayedCalls::after(
        this, kTapInterval, [this] { setState(GestureState::Failed); }, QStringLiteral("nextTap"));
}

void TapGestureRecognizer::resetGesture() {
    m_taps = 0;
}

} // namespace ui
