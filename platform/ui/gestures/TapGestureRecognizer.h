#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"

#include <algorithm>

namespace ui {

// Recognises a number of quick presses in one place. Between taps it waits kTapInterval seconds for
// the next press; moving more than kAllowableMovement points during a press fails it.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    static constexpr double kTapInterval = 0.35;
    static constexpr qreal kAllowableMovement = 10;
    static constexpr qreal kTapDistance = 45; // how far the next tap may land from the first

    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return m_required; }
    void setNumberOfTapsRequired(int n) { m_required = std::max(1, n); }
    // Taps of the gesture so far.
    int tapCount() const { return m_taps; }

protected:
    void pressed(const QPointF &globalPos) override;
    void moved(const QPointF &globalPos) override;
    void released(const QPointF &globalPos) override;
    void resetGesture() override;
    bool yieldsToButtons() const override { return true; }

private:
    int m_required = 1;
    int m_taps = 0;
    QPointF m_first;
    QPointF m_press;
};

} // namespace ui
