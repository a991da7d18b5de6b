/*
 * A delayed call started by the press begins the hold, unless too long a move or a release fails
 * it first.
 */
#include "platform/ui/gestures/LongPressGestureRecognizer.h"

#include "platform/foundation/DelayedCalls.h"

#include <QLineF>

namespace ui {

void LongPressGestureRecognizer::pressed(const QPointF &globalPos) {
    m_press = globalPos;
    DelayedCalls::after(
        this, m_duration,
        [this] {
            // A move that fails the gesture leaves this call pending until the press ends, hence
            // the state check.
            if (isPressed() && state() == GestureState::Possible)
                setState(GestureState::Began);
        },
        QStringLiteral("hold"));
}

void LongPressGestureRecognizer::moved(const QPointF &globalPos) {
    if (state() == GestureState::Possible) {
        if (QLineF(m_press, globalPos).length() > m_allowance)
            setState(GestureState::Failed);
        return;
    }
    setState(GestureState::Changed);
}

void LongPressGestureRecognizer::released(const QPointF &) {
    // While a required recogniser holds Began back, the state is still Possible, so a release then
    // fails the hold.
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

} // namespace ui
