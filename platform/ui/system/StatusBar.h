#pragma once

#include "platform/ui/system/Window.h"

namespace ui {

// The phone's 20-point status strip: the time in the middle, signal and battery at the sides, dark
// or light as the screen in front prefers, hidden when it asks so and in landscape. It overlays the
// top of the app's windows and lets clicks through.
class StatusBar : public Window {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 20;
    static StatusBar &shared();

    // The time it shows ("HH:mm"); it turns at every minute of the wall clock.
    QString timeText() const { return m_time; }
    // Reads the clock again and schedules the next turn (on the clock installed now).
    void restartClock();
    // From a wall time to just past the next whole minute.
    static double secondsToNextMinute(double wallSeconds);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    StatusBar();
    void refresh();

    QString m_time;
};

} // namespace ui
