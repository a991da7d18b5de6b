/*
 * Shows one switch button at the left of a black bar and passes its press to switchAction, if one
 * is set.
 */
#include "interaction/keyboard/OfficialAccountToolbar.h"

#include "interaction/keyboard/KeyboardResources.h"

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"

OfficialAccountToolbar::OfficialAccountToolbar(const QRectF &frame, QWidget *parent)
    : ui::View(frame, parent) {
    // Must come before imageNamed, so that the keyboard drawings are registered when the button
    // looks up its image.
    initKeyboardResources();
    setBackgroundColor(Qt::black);
    m_switchBtn = new ui::Button(this);
    m_switchBtn->setImage(ui::imageNamed(QStringLiteral("switchUp")));
    ui::setFrame(m_switchBtn, QRectF(0, 0, 44, 49));
    connect(m_switchBtn, &ui::Button::touchUpInside, this, [this] {
        if (switchAction)
            switchAction();
    });
}
