/*
 * Turns a style number into the button's picture through a table of image names, whose order must
 * match the values of BarrageColorStyle.
 */
#include "interaction/hotbarrage/ColorButton.h"

#include "platform/ui/views/Images.h"

ColorButton::ColorButton(QWidget *parent) : ui::Button(parent) {}

void ColorButton::setStyle(int style) {
    m_style = style;
    static const char *const names[] = {"room_caidan_color_default", "room_caidan_color_red",
                                        "room_caidan_color_blue",    "room_caidan_color_green",
                                        "room_caidan_color_orange",  "room_caidan_color_violet"};
    // Keeps the index inside the six names; a new style needs both a name and a higher limit here.
    if (style < 0 || style > 5)
        return;
    const QPixmap image = ui::imageNamed(QString::fromLatin1(names[style]));
    setImage(image, ui::ControlState::Normal);
    setImage(image, ui::ControlState::Selected);
}
