#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"

#include <deque>

namespace ui {

// Begins once the press has moved kHysteresis points; the translation is measured from the press.
// Velocity is in points a second over the last kVelocityWindow seconds of moves, on the program's
// monotonic clock (tests drive it with the manual clock).
class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    static constexpr qreal kHysteresis = 10;
    static constexpr double kVelocityWindow = 0.1;

    using GestureRecognizer::GestureRecognizer;

    // Views are not scaled, so the translation is the same in every view; the argument is kept so
    // callers read like the phone's.
    QPointF translationInView(const QWidget *view = nullptr) const;
    void setTranslation(const QPointF &translation, const QWidget *view = nullptr);
    QPointF velocityInView(const QWidget *view = nullptr) const;

protected:
    void pressed(const QPointF &globalPos) override;
    void moved(const QPointF &globalPos) override;
    void released(const QPointF &globalPos) override;
    void resetGesture() override;

private:
    void sample(const QPointF &globalPos);

    QPointF m_origin;
    QPointF m_current;
    struct Sample {
        qint64 ns;
        QPointF pos;
    };
    std::deque<Sample> m_samples;
};

} // namespace ui
