#pragma once

#include "platform/ui/views/Button.h"

// The barrage colours of the picker's colour bar: 0 the default (no colour), then red, blue,
// green, orange and violet.
enum BarrageColorStyle : int {
    BarrageColorStyleDefault = 0,
    BarrageColorStyleRed = 1,
    BarrageColorStyleBlue = 2,
    BarrageColorStyleGreen = 3,
    BarrageColorStyleOrange = 4,
    BarrageColorStyleViolet = 5,
};

// One round colour button of the colour bar.
class ColorButton : public ui::Button {
    Q_OBJECT
public:
    explicit ColorButton(QWidget *parent = nullptr);

    int style() const { return m_style; }
    // Styles 0 to 5 also set the button's picture (the same for normal and selected); any other
    // style is stored and leaves the pictures as they were.
    void setStyle(int style);

private:
    int m_style = BarrageColorStyleDefault;
};
