#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"

namespace ui {

enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1 << 0,
    SwipeDirectionLeft = 1 << 1,
    SwipeDirectionUp = 1 << 2,
    SwipeDirectionDown = 1 << 3,
};

// Recognises a quick stroke: kMinimumDistance points along one of the allowed directions within
// kMaximumSeconds of the press, mostly straight (sideways at most half the distance).
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    static constexpr qreal kMinimumDistance = 50;
    static constexpr double kMaximumSeconds = 0.5;

    using GestureRecognizer::GestureRecognizer;

    unsigned direction() const { return m_direction; }
    void setDirection(unsigned mask) { m_direction = mask; }

protected:
    void pressed(const QPointF &globalPos) override;
    void moved(const QPointF &globalPos) override;
    void released(const QPointF &globalPos) override;

private:
    unsigned m_direction = SwipeDirectionRight;
    QPointF m_press;
    qint64 m_pressNs = 0;
};

} // namespace ui
