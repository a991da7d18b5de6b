#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"

#include <algorithm>

namespace ui {

// Begins once the press has been held for minimumPressDuration seconds without moving more than
// allowableMovement points; reports every move after that as changed and the release as ended.
class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration() const { return m_duration; }
    void setMinimumPressDuration(double seconds) { m_duration = std::max(0.0, seconds); }
    qreal allowableMovement() const { return m_allowance; }
    void setAllowableMovement(qreal points) { m_allowance = std::max<qreal>(0, points); }

protected:
    void pressed(const QPointF &globalPos) override;
    void moved(const QPointF &globalPos) override;
    void released(const QPointF &globalPos) override;

private:
    double m_duration = 0.5;
    qreal m_allowance = 10;
    QPointF m_press;
};

} // namespace ui
