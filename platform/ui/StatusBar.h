#pragma once

#include "platform/ui/Window.h"

namespace ui {

// The phone's 20-point status strip: the time in the middle, signal and battery at the sides, dark
// or light as the screen in front prefers, hidden when it asks so and in landscape. It overlays the
// top of the app's windows and lets clicks through.
class StatusBar : public Window {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 20;
    static StatusBar &shared();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    StatusBar();
    void refresh();
};

} // namespace ui
